#pragma once

// The script's reader of a chunked request body: the "body" of an upload element of type "stream".
//
//   const n = await element.body.read(view);   // bytes written into the view; 0 at the end of the body
//
// The first read takes the body's chunked getter, asks it for the total size and has it write into a new data
// pipe; each read then moves what the pipe holds into the given view. A read that finds the pipe empty waits
// (one at a time: a second read while one waits is rejected at once). Failures reject with the network
// service's text of the error: net::ERR_FAILED (-2) for a writer that stopped early or wrote more than the total
// it reported, a getter that is gone or already taken by another reader, and a waiting view whose buffer was
// detached or shrunk meanwhile (it is then not written); net::ERR_INSUFFICIENT_RESOURCES (-12) when no pipe can
// be made. Failures are sticky.
//
// Main thread only: the getter's answers, the pipe's notices and the script's calls all arrive there.

#include <v8.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_watcher.h"
#include "engine/ipc/remote.h"
#include "engine/net/chunked_data_pipe_getter.h"
#include "engine/net/resource_request_body.h"
#include "src/binding/promise.h"

namespace binding {

class ChunkedBodyReader : public gin::Wrappable<ChunkedBodyReader> {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  static constexpr const char* kTypeName = "ChunkedBodyReader";

  // The wrapper of a new reader of the chunked element `element_index` of `body`; empty when it cannot be made.
  static v8::Local<v8::Object> Create(v8::Isolate* isolate, scoped_refptr<net::ResourceRequestBody> body,
                                      size_t element_index);

  ~ChunkedBodyReader() override;

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kTypeName; }

  // The script's read(view).
  v8::Local<v8::Promise> Read(v8::Isolate* isolate, v8::Local<v8::ArrayBufferView> view);

 private:
  ChunkedBodyReader(v8::Isolate* isolate, scoped_refptr<net::ResourceRequestBody> body, size_t element_index);

  void Start();
  // The count written into `view`, 0 at the end, net::ERR_IO_PENDING when the view now waits, or an error.
  int64_t ReadInto(v8::Local<v8::ArrayBufferView> view);
  void OnPipeReadable();
  void OnSize(int32_t status, uint64_t size);
  void OnGetterGone();
  // Ends a waiting read once the body is done or has failed.
  void FinishWaitingRead();
  void Settle(Promise<uint32_t> promise, int64_t result);

  v8::Isolate* const isolate_;
  int32_t status_ = 0;
  scoped_refptr<net::ResourceRequestBody> body_;
  const size_t element_index_;
  bool started_ = false;
  ipc::Remote<net::ChunkedDataPipeGetter> getter_;
  ipc::DataPipeConsumerHandle consumer_;
  ipc::DataPipeWatcher watcher_;
  std::optional<uint64_t> total_size_;
  uint64_t bytes_read_ = 0;
  bool done_ = false;
  v8::Global<v8::ArrayBufferView> waiting_view_;
  size_t waiting_length_ = 0;  // the view's byte length when it began to wait
  std::optional<Promise<uint32_t>> waiting_promise_;
  base::WeakPtrFactory<ChunkedBodyReader> weak_factory_{this};
};

}  // namespace binding
