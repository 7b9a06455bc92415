#pragma once

// Writes data sources into a data pipe, reading each on a thread-pool sequence of its own.
//
//   auto producer = std::make_unique<ipc::DataPipeProducer>(std::move(producer_handle));
//   producer->Write(std::make_unique<ipc::FileDataSource>(std::move(file)),
//                   base::BindOnce(&Loader::OnWritten, weak_factory_.GetWeakPtr()));
//
// The callback is posted to the sequence that called Write() once the source has ended (kOk), a read failed
// (its result) or the consumer went away (kFailedPrecondition); it never runs inside the call. Write() closes the
// producer end when it is done, so the consumer sees the end of the stream before the callback runs;
// WriteAndKeepOpen() keeps the pipe open after a whole source went in, for the next write (a failed one closes
// it). One write at a time. Destroying the DataPipeProducer cancels a running write, whose callback then never
// runs, and closes the pipe. The thread pool must exist.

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

  // The last write.
  void Write(std::unique_ptr<DataSource> source, CompletionCallback callback);
  // A write after which the pipe stays open.
  void WriteAndKeepOpen(std::unique_ptr<DataSource> source, CompletionCallback callback);

 private:
  class SequenceState;

  void Start(std::unique_ptr<DataSource> source, CompletionCallback callback, bool keep_open);
  void OnWriteDone(CompletionCallback callback, Result result, DataPipeProducerHandle producer);

  DataPipeProducerHandle producer_;
  scoped_refptr<SequenceState> state_;
  base::WeakPtrFactory<DataPipeProducer> weak_factory_{this};
};

}  // namespace ipc
