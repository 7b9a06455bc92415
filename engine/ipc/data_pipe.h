#pragma once

// A one-way byte stream between a producer and a consumer, usually on different sequences.
//
//   ipc::DataPipeProducerHandle producer;
//   ipc::DataPipeConsumerHandle consumer;
//   if (ipc::CreateDataPipe(nullptr, producer, consumer) != ipc::Result::kOk) ...
//   producer.WriteData(bytes, &written);          // takes what fits; kShouldWait when full
//   consumer.SetReadableCallback(on_readable);    // posted to this sequence when bytes or the end arrive
//   consumer.ReadData(buffer, &read);             // kShouldWait when empty; kFailedPrecondition at the end
//
// Neither end blocks. Each end may register one callback, posted (never run inline) to the sequence that
// registered it whenever the pipe changes in a way that end cares about: bytes or room arrived, or the other end
// closed. Destroying an end closes it; the consumer still reads what was written before the producer closed.
// In a call to another process an end travels over a socket of its own (data_pipe_transport.h).

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/result.h"

namespace ipc {

namespace internal {

class DataPipeState;

// What both ends share: the pipe, and closing their side of it when reset or destroyed.
class DataPipeEnd {
 public:
  DataPipeEnd(DataPipeEnd&& other) noexcept;
  DataPipeEnd& operator=(DataPipeEnd&& other) noexcept;
  ~DataPipeEnd();

  bool is_valid() const { return state_ != nullptr; }
  // Closes this end.
  void reset();

 protected:
  explicit DataPipeEnd(bool producer);
  DataPipeEnd(bool producer, scoped_refptr<DataPipeState> state);

  scoped_refptr<DataPipeState> state_;

 private:
  bool producer_;
};

}  // namespace internal

struct DataPipeOptions {
  // Bytes the pipe holds before the producer has to wait; more than 0.
  uint32_t capacity_bytes = 64 * 1024;
};

class DataPipeProducerHandle : public internal::DataPipeEnd {
 public:
  DataPipeProducerHandle() : DataPipeEnd(/*producer=*/true) {}

  // Copies as much of `data` as fits and sets `written`. kShouldWait when nothing fits, kFailedPrecondition when
  // the consumer is gone.
  Result WriteData(std::span<const uint8_t> data, size_t* written);
  // Posted to the calling sequence when room appears or the consumer closes (and once at once when either holds
  // already). A null callback stops the notifications.
  void SetWritableCallback(base::RepeatingClosure callback);

 private:
  friend Result CreateDataPipe(const DataPipeOptions*, DataPipeProducerHandle&, class DataPipeConsumerHandle&);
  explicit DataPipeProducerHandle(scoped_refptr<internal::DataPipeState> state);
};

class DataPipeConsumerHandle : public internal::DataPipeEnd {
 public:
  DataPipeConsumerHandle() : DataPipeEnd(/*producer=*/false) {}

  // Moves up to `buffer.size()` bytes out and sets `read`. kShouldWait while empty and the producer is open,
  // kFailedPrecondition once empty and the producer is gone (the end of the stream).
  Result ReadData(std::span<uint8_t> buffer, size_t* read);
  // Posted to the calling sequence when bytes arrive or the producer closes (and once at once when either holds
  // already). A null callback stops the notifications.
  void SetReadableCallback(base::RepeatingClosure callback);

 private:
  friend Result CreateDataPipe(const DataPipeOptions*, DataPipeProducerHandle&, DataPipeConsumerHandle&);
  explicit DataPipeConsumerHandle(scoped_refptr<internal::DataPipeState> state);
};

// Makes a pipe with `options` (null: the defaults). kInvalidArgument for a capacity of 0; the handles are then
// left unchanged.
Result CreateDataPipe(const DataPipeOptions* options, DataPipeProducerHandle& producer,
                      DataPipeConsumerHandle& consumer);

}  // namespace ipc
