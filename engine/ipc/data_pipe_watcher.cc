#include "engine/ipc/data_pipe_watcher.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"

namespace ipc {

DataPipeWatcher::DataPipeWatcher() = default;

DataPipeWatcher::~DataPipeWatcher() { Cancel(); }

void DataPipeWatcher::Watch(DataPipeConsumerHandle* consumer, base::RepeatingClosure on_ready) {
  CHECK(consumer && consumer->is_valid()) << "watching no pipe";
  Cancel();
  consumer_ = consumer;
  on_ready_ = std::move(on_ready);
}

void DataPipeWatcher::Arm() {
  CHECK(consumer_) << "arming a watcher that watches nothing";
  armed_ = true;
  // Registering again asks the pipe for a notice at once when it already has something.
  weak_factory_.InvalidateWeakPtrs();
  consumer_->SetReadableCallback(base::BindRepeating(&DataPipeWatcher::OnPipeNotice, weak_factory_.GetWeakPtr()));
}

void DataPipeWatcher::Cancel() {
  weak_factory_.InvalidateWeakPtrs();
  if (consumer_ && consumer_->is_valid()) consumer_->SetReadableCallback(base::RepeatingClosure());
  consumer_ = nullptr;
  on_ready_.Reset();
  armed_ = false;
}

void DataPipeWatcher::OnPipeNotice() {
  if (!armed_) return;
  armed_ = false;
  // The owner may cancel or destroy the watcher from its callback.
  base::RepeatingClosure on_ready = on_ready_;
  on_ready.Run();
}

}  // namespace ipc
