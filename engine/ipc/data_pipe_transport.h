#pragma once

// Data-pipe ends in calls to another process. An end travels as one end of a socket pair of its own; on each
// side a pump moves the bytes between the socket and a local data pipe, so both sides keep the data-pipe API.
// A pump lives on the sequence that made it until its stream ends (the producer closed and every byte was
// delivered) or the far side is gone.

#include "engine/base/files/scoped_fd.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/param_traits.h"

namespace ipc {

// The socket whose peer end reads what `consumer` would have read.
base::ScopedFD SendConsumerOverSocket(DataPipeConsumerHandle consumer);
// A consumer of what the far side writes into `socket`.
DataPipeConsumerHandle ReceiveConsumerFromSocket(base::ScopedFD socket);
// The socket whose peer end writes into `producer`.
base::ScopedFD SendProducerOverSocket(DataPipeProducerHandle producer);
// A producer whose bytes go out on `socket`.
DataPipeProducerHandle ReceiveProducerFromSocket(base::ScopedFD socket);

template <>
struct ParamTraits<DataPipeConsumerHandle> {
  static void Write(PayloadWriter& writer, DataPipeConsumerHandle& value) {
    writer.WriteFd(SendConsumerOverSocket(std::move(value)));
  }
  static bool Read(PayloadReader& reader, DataPipeConsumerHandle* value) {
    base::ScopedFD socket;
    if (!reader.ReadFd(&socket)) return false;
    *value = ReceiveConsumerFromSocket(std::move(socket));
    return true;
  }
};

template <>
struct ParamTraits<DataPipeProducerHandle> {
  static void Write(PayloadWriter& writer, DataPipeProducerHandle& value) {
    writer.WriteFd(SendProducerOverSocket(std::move(value)));
  }
  static bool Read(PayloadReader& reader, DataPipeProducerHandle* value) {
    base::ScopedFD socket;
    if (!reader.ReadFd(&socket)) return false;
    *value = ReceiveProducerFromSocket(std::move(socket));
    return true;
  }
};

}  // namespace ipc
