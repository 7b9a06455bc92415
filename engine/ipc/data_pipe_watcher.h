#pragma once

// Tells its owner, once per arming, that a data pipe's consumer end has something for it: bytes to read or the
// producer's end.
//
//   watcher_.Watch(&consumer_, base::BindRepeating(&Reader::OnReadable, base::Unretained(this)));
//   watcher_.Arm();      // OnReadable is posted once, at once when bytes are already waiting
//   ...
//   watcher_.Cancel();   // no notice after this
//
// Manual arming: after a notice the watcher is disarmed until Arm is called again. The consumer end must
// outlive the watching (Cancel, or the watcher's destruction, ends it). One sequence.

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/data_pipe.h"

namespace ipc {

class DataPipeWatcher {
 public:
  DataPipeWatcher();
  DataPipeWatcher(const DataPipeWatcher&) = delete;
  DataPipeWatcher& operator=(const DataPipeWatcher&) = delete;
  ~DataPipeWatcher();

  void Watch(DataPipeConsumerHandle* consumer, base::RepeatingClosure on_ready);
  // The next notice of the pipe runs on_ready once; a pipe that is already readable or closed notifies at once.
  void Arm();
  void Cancel();

  bool IsWatching() const { return consumer_ != nullptr; }
  bool IsArmed() const { return armed_; }

 private:
  void OnPipeNotice();

  DataPipeConsumerHandle* consumer_ = nullptr;
  base::RepeatingClosure on_ready_;
  bool armed_ = false;
  base::WeakPtrFactory<DataPipeWatcher> weak_factory_{this};
};

}  // namespace ipc
