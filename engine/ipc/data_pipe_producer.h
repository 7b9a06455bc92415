#pragma once

// Writes a whole data source into a data pipe, reading it on a thread-pool sequence of its own.
//
//   auto producer = std::make_unique<ipc::DataPipeProducer>(std::move(producer_handle));
//   producer->Write(std::make_unique<ipc::FileDataSource>(std::move(file)),
//                   base::BindOnce(&Loader::OnWritten, weak_factory_.GetWeakPtr()));
//
// The callback is posted to the sequence that called Write() once the source has ended (kOk), a read failed
// (its result) or the consumer went away (kFailedPrecondition); the producer end is closed by then, so the
// consumer sees the end of the stream before the callback runs. Destroying the DataPipeProducer first cancels the
// write: the pipe is closed soon after and the callback never runs. The thread pool must exist.

#include <memory>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_source.h"

namespace ipc {

class DataPipeProducer {
 public:
  using CompletionCallback = base::OnceCallback<void(Result)>;

  explicit DataPipeProducer(DataPipeProducerHandle producer);
  DataPipeProducer(const DataPipeProducer&) = delete;
  DataPipeProducer& operator=(const DataPipeProducer&) = delete;
  ~DataPipeProducer();

  // Once per producer.
  void Write(std::unique_ptr<DataSource> source, CompletionCallback callback);

 private:
  class SequenceState;

  void OnWriteDone(CompletionCallback callback, Result result);

  DataPipeProducerHandle producer_;
  scoped_refptr<SequenceState> state_;
  base::WeakPtrFactory<DataPipeProducer> weak_factory_{this};
};

}  // namespace ipc
