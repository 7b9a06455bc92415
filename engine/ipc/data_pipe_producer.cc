#include "engine/ipc/data_pipe_producer.h"

#include <atomic>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"

namespace ipc {

// Lives on the file sequence while the write runs; the DataPipeProducer only holds it to cancel it.
class DataPipeProducer::SequenceState : public base::RefCountedThreadSafe<SequenceState> {
 public:
  // `reply` gets the producer end back after a whole source went in when `keep_open` holds.
  using Reply = base::OnceCallback<void(Result, DataPipeProducerHandle)>;

  SequenceState(DataPipeProducerHandle producer, std::unique_ptr<DataSource> source, bool keep_open,
                scoped_refptr<base::SequencedTaskRunner> file_runner,
                scoped_refptr<base::SequencedTaskRunner> reply_runner, Reply reply)
      : producer_(std::move(producer)),
        source_(std::move(source)),
        keep_open_(keep_open),
        file_runner_(std::move(file_runner)),
        reply_runner_(std::move(reply_runner)),
        reply_(std::move(reply)) {}

  void Start() {
    file_runner_->PostTask(base::BindOnce(&SequenceState::BeginOnFileSequence, scoped_refptr<SequenceState>(this)));
  }

  // Any sequence.
  void Cancel() {
    cancelled_.store(true, std::memory_order_relaxed);
    file_runner_->PostTask(base::BindOnce(&SequenceState::Step, scoped_refptr<SequenceState>(this)));
  }

 private:
  friend class base::RefCountedThreadSafe<SequenceState>;
  ~SequenceState() = default;

  static constexpr size_t kChunkSize = 64 * 1024;

  void BeginOnFileSequence() {
    if (finished_) return;
    // The callback holds this state; Finish() drops it with the pipe end, which ends the cycle.
    producer_.SetWritableCallback(base::BindRepeating(&SequenceState::Step, scoped_refptr<SequenceState>(this)));
    Step();
  }

  void Step() {
    if (finished_) return;
    if (cancelled_.load(std::memory_order_relaxed)) {
      Finish(Result::kAborted);
      return;
    }
    while (true) {
      if (pending_position_ == pending_.size()) {
        pending_.resize(kChunkSize);
        const DataSource::ReadResult read = source_->Read(offset_, pending_);
        pending_.resize(read.bytes_read);
        pending_position_ = 0;
        offset_ += read.bytes_read;
        // Bytes read before a failure are not passed on: the stream ends with the failure instead.
        if (read.result != Result::kOk) {
          Finish(read.result);
          return;
        }
        if (read.bytes_read == 0) {
          Finish(Result::kOk);
          return;
        }
      }
      size_t written = 0;
      const Result result = producer_.WriteData(
          std::span<const uint8_t>(pending_.data() + pending_position_, pending_.size() - pending_position_), &written);
      if (result == Result::kShouldWait) return;  // the writable callback brings us back
      if (result != Result::kOk) {
        Finish(result);
        return;
      }
      pending_position_ += written;
    }
  }

  void Finish(Result result) {
    finished_ = true;
    // The writable callback holds this state: dropping it ends the cycle.
    producer_.SetWritableCallback({});
    // Otherwise close the pipe first, so that the consumer has seen the end when the reply arrives; the source
    // goes here too, on the sequence that read it.
    DataPipeProducerHandle kept;
    if (keep_open_ && result == Result::kOk) {
      kept = std::move(producer_);
    } else {
      producer_.reset();
    }
    source_.reset();
    if (!cancelled_.load(std::memory_order_relaxed)) {
      reply_runner_->PostTask(base::BindOnce(std::move(reply_), result, std::move(kept)));
    }
  }

  DataPipeProducerHandle producer_;
  std::unique_ptr<DataSource> source_;
  const bool keep_open_;
  const scoped_refptr<base::SequencedTaskRunner> file_runner_;
  const scoped_refptr<base::SequencedTaskRunner> reply_runner_;
  Reply reply_;
  std::atomic<bool> cancelled_{false};
  bool finished_ = false;
  uint64_t offset_ = 0;
  std::vector<uint8_t> pending_;
  size_t pending_position_ = 0;
};

DataPipeProducer::DataPipeProducer(DataPipeProducerHandle producer) : producer_(std::move(producer)) {}

DataPipeProducer::~DataPipeProducer() {
  if (state_) state_->Cancel();
}

void DataPipeProducer::Write(std::unique_ptr<DataSource> source, CompletionCallback callback) {
  Start(std::move(source), std::move(callback), /*keep_open=*/false);
}

void DataPipeProducer::WriteAndKeepOpen(std::unique_ptr<DataSource> source, CompletionCallback callback) {
  Start(std::move(source), std::move(callback), /*keep_open=*/true);
}

void DataPipeProducer::Start(std::unique_ptr<DataSource> source, CompletionCallback callback, bool keep_open) {
  CHECK(!state_) << "a DataPipeProducer writes one source at a time";
  CHECK(producer_.is_valid()) << "the pipe was closed by an earlier write";
  state_ = base::MakeRefCounted<SequenceState>(
      std::move(producer_), std::move(source), keep_open,
      base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}),
      base::SequencedTaskRunner::CurrentDefaultHandle::Get(),
      base::BindOnce(&DataPipeProducer::OnWriteDone, weak_factory_.GetWeakPtr(), std::move(callback)));
  state_->Start();
}

void DataPipeProducer::OnWriteDone(CompletionCallback callback, Result result, DataPipeProducerHandle producer) {
  state_ = nullptr;
  producer_ = std::move(producer);
  std::move(callback).Run(result);
}

}  // namespace ipc
