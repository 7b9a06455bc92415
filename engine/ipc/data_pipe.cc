/*
 * Implements an in-process byte pipe as a fixed-size ring buffer behind a mutex, shared by
 * reference count between a producer handle and a consumer handle. Writes and reads copy what they
 * can and return at once; each one that moves bytes, and each close, may post the other end's
 * registered callback to the sequence that registered it. The handles are thin: they forward to
 * the shared state and close their own side when reset, overwritten or destroyed.
 */
#include "engine/ipc/data_pipe.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/task_runner.h"

namespace ipc {
namespace internal {

// The bytes in flight and both ends' state, shared by the two handles.
class DataPipeState : public base::RefCountedThreadSafe<DataPipeState> {
 public:
  enum class Side { kProducer, kConsumer };

  // The capacity must not be 0, because positions are taken modulo the buffer size; CreateDataPipe
  // rejects 0 before it gets here.
  explicit DataPipeState(uint32_t capacity) : buffer_(capacity) {}

  Result Write(std::span<const uint8_t> data, size_t* written) {
    *written = 0;
    std::lock_guard<std::mutex> lock(lock_);
    // Tested before the empty-data case, so even an empty write reports that the consumer is gone.
    if (!consumer_open_) return Result::kFailedPrecondition;
    if (data.empty()) return Result::kOk;
    const size_t room = buffer_.size() - size_;
    if (room == 0) return Result::kShouldWait;
    const size_t count = std::min(room, data.size());
    size_t tail = (head_ + size_) % buffer_.size();
    // Copies in at most two runs, the second after wrapping to the start. With capacity 8, head_ 6
    // and size_ 0, writing 5 bytes puts 2 at index 6 and 3 at index 0; head_ stays 6 and size_
    // becomes 5.
    for (size_t copied = 0; copied < count;) {
      const size_t run = std::min(count - copied, buffer_.size() - tail);
      std::memcpy(buffer_.data() + tail, data.data() + copied, run);
      copied += run;
      tail = (tail + run) % buffer_.size();
    }
    size_ += count;
    *written = count;
    NotifyLocked(Side::kConsumer);
    return Result::kOk;
  }

  Result Read(std::span<uint8_t> out, size_t* read) {
    *read = 0;
    std::lock_guard<std::mutex> lock(lock_);
    // Emptiness is tested before the producer's state, so bytes left behind by a closed producer
    // still come out first.
    if (size_ == 0) return producer_open_ ? Result::kShouldWait : Result::kFailedPrecondition;
    const size_t count = std::min(size_, out.size());
    // Continuing the example in Write, reading 4 bytes takes 2 from index 6 and 2 from index 0,
    // leaving head_ at 2 and size_ at 1.
    for (size_t copied = 0; copied < count;) {
      const size_t run = std::min(count - copied, buffer_.size() - head_);
      std::memcpy(out.data() + copied, buffer_.data() + head_, run);
      copied += run;
      head_ = (head_ + run) % buffer_.size();
    }
    size_ -= count;
    *read = count;
    // An empty `out` frees no room, so the producer is not told.
    if (count > 0) NotifyLocked(Side::kProducer);
    return Result::kOk;
  }

  void Close(Side side) {
    base::RepeatingClosure dropped;  // destroyed after the lock is released: it may hold anything
    std::lock_guard<std::mutex> lock(lock_);
    dropped = ClearWatcherLocked(side);
    if (side == Side::kProducer) {
      producer_open_ = false;
      NotifyLocked(Side::kConsumer);
    } else {
      consumer_open_ = false;
      // Unread bytes have no reader any more, and Write refuses new ones from here on.
      size_ = 0;
      NotifyLocked(Side::kProducer);
    }
  }

  void SetCallback(Side side, base::RepeatingClosure callback) {
    base::RepeatingClosure dropped;
    std::lock_guard<std::mutex> lock(lock_);
    dropped = ClearWatcherLocked(side);
    if (!callback) return;
    Watcher& watcher = WatcherOf(side);
    watcher.runner = base::SequencedTaskRunner::CurrentDefaultHandle::Get();
    watcher.callback = std::move(callback);
    // Covers a state reached before registration, such as bytes already waiting, which would
    // otherwise go unannounced until the next change.
    NotifyLocked(side);
  }

 private:
  friend class base::RefCountedThreadSafe<DataPipeState>;
  ~DataPipeState() = default;

  struct Watcher {
    scoped_refptr<base::SequencedTaskRunner> runner;
    base::RepeatingClosure callback;
    // A notification is queued and has not run yet: later changes are covered by it.
    bool pending = false;
    // Bumped whenever the callback changes, so that a queued notification for the old one does nothing.
    uint64_t generation = 0;
  };

  Watcher& WatcherOf(Side side) { return side == Side::kProducer ? producer_watcher_ : consumer_watcher_; }

  // Forgets the callback of `side` (and any notification queued for it) and returns it.
  base::RepeatingClosure ClearWatcherLocked(Side side) {
    Watcher& watcher = WatcherOf(side);
    // If a task was queued with generation 3, this makes it 4 and RunCallback drops that task.
    // Clearing `pending` as well lets the next callback get a task of its own.
    ++watcher.generation;
    watcher.pending = false;
    watcher.runner = nullptr;
    base::RepeatingClosure callback = std::move(watcher.callback);
    watcher.callback.Reset();
    return callback;
  }

  // Whether the end on `side` has something to act on.
  bool SignaledLocked(Side side) const {
    // With capacity 8, a full pipe gives the producer nothing to do; one byte read brings size_ to
    // 7 and signals it.
    if (side == Side::kProducer) return !consumer_open_ || size_ < buffer_.size();
    return !producer_open_ || size_ > 0;
  }

  void NotifyLocked(Side side) {
    Watcher& watcher = WatcherOf(side);
    // Several changes before the task runs share one post. Nothing is lost, since the callback
    // looks at the pipe as it is when it runs.
    if (!watcher.callback || watcher.pending || !SignaledLocked(side)) return;
    watcher.pending = true;
    // The bound reference keeps the state alive until the task has run, even if both handles are
    // gone by then.
    watcher.runner->PostTask(
        base::BindOnce(&DataPipeState::RunCallback, scoped_refptr<DataPipeState>(this), side, watcher.generation));
  }

  void RunCallback(Side side, uint64_t generation) {
    base::RepeatingClosure callback;
    {
      std::lock_guard<std::mutex> lock(lock_);
      Watcher& watcher = WatcherOf(side);
      if (watcher.generation != generation) return;
      // Cleared before the callback runs, so that a change made during it queues another
      // notification.
      watcher.pending = false;
      // Copied rather than moved: the callback stays registered for later changes, and the copy
      // survives if the callback replaces or clears itself while running.
      callback = watcher.callback;
    }
    // Outside the lock: the callback reads or writes the pipe.
    if (callback) callback.Run();
  }

  // Guards every field below. It is not recursive, so callbacks must be neither run nor destroyed
  // under it, as they may call back into the pipe.
  std::mutex lock_;
  std::vector<uint8_t> buffer_;
  // Index of the oldest unread byte; the next write starts at head_ + size_, wrapped.
  size_t head_ = 0;
  size_t size_ = 0;
  bool producer_open_ = true;
  bool consumer_open_ = true;
  Watcher producer_watcher_;
  Watcher consumer_watcher_;
};

}  // namespace internal

using internal::DataPipeState;

namespace internal {

DataPipeEnd::DataPipeEnd(bool producer) : producer_(producer) {}
DataPipeEnd::DataPipeEnd(bool producer, scoped_refptr<DataPipeState> state)
    : state_(std::move(state)), producer_(producer) {}
// The source is left without a state, so its destructor closes nothing.
DataPipeEnd::DataPipeEnd(DataPipeEnd&& other) noexcept : state_(std::move(other.state_)), producer_(other.producer_) {}
DataPipeEnd& DataPipeEnd::operator=(DataPipeEnd&& other) noexcept {
  // On self-assignment, reset() would close the very end that is to be kept.
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
  }
  return *this;
}
DataPipeEnd::~DataPipeEnd() { reset(); }

void DataPipeEnd::reset() {
  // Makes a second reset, or one on a moved-from handle, harmless, so an end closes its side once.
  if (!state_) return;
  state_->Close(producer_ ? DataPipeState::Side::kProducer : DataPipeState::Side::kConsumer);
  state_ = nullptr;
}

}  // namespace internal

DataPipeProducerHandle::DataPipeProducerHandle(scoped_refptr<DataPipeState> state)
    : DataPipeEnd(/*producer=*/true, std::move(state)) {}

Result DataPipeProducerHandle::WriteData(std::span<const uint8_t> data, size_t* written) {
  CHECK(state_) << "writing to a closed data pipe end";
  return state_->Write(data, written);
}

void DataPipeProducerHandle::SetWritableCallback(base::RepeatingClosure callback) {
  CHECK(state_);
  state_->SetCallback(DataPipeState::Side::kProducer, std::move(callback));
}

DataPipeConsumerHandle::DataPipeConsumerHandle(scoped_refptr<DataPipeState> state)
    : DataPipeEnd(/*producer=*/false, std::move(state)) {}

Result DataPipeConsumerHandle::ReadData(std::span<uint8_t> buffer, size_t* read) {
  CHECK(state_) << "reading from a closed data pipe end";
  return state_->Read(buffer, read);
}

void DataPipeConsumerHandle::SetReadableCallback(base::RepeatingClosure callback) {
  CHECK(state_);
  state_->SetCallback(DataPipeState::Side::kConsumer, std::move(callback));
}

Result CreateDataPipe(const DataPipeOptions* options, DataPipeProducerHandle& producer,
                      DataPipeConsumerHandle& consumer) {
  const DataPipeOptions chosen = options ? *options : DataPipeOptions();
  if (chosen.capacity_bytes == 0) return Result::kInvalidArgument;
  auto state = base::MakeRefCounted<DataPipeState>(chosen.capacity_bytes);
  // Assigning over a handle that still holds an end closes that end of its old pipe first.
  producer = DataPipeProducerHandle(state);
  consumer = DataPipeConsumerHandle(std::move(state));
  return Result::kOk;
}

}  // namespace ipc
