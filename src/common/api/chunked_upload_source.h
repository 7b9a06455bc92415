#pragma once

// The body of a script's outbound request made by a body function: the network service asks for the body's
// size (answered only at the end) and then asks the source to start; the source then calls the function once
// with itself, and the script writes the body with push(view), one chunk at a time, and ends it with close():
//
//   body: async (upload) => { await upload.push(Buffer.from('ab')); upload.close(); }
//
// A push's promise settles once its bytes are in the pipe, so an awaiting script goes no faster than the
// server reads. close() tells the service the total (after the chunk going in, when one is); an ended source
// refuses every push. The request keeps
// the source's script object alive until the request ends.
//
// Main thread only: the service's calls, the pipe's notices and the script's calls all arrive there.

#include <v8.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/gin/handle.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver.h"
#include "engine/net/chunked_data_pipe_getter.h"
#include "src/binding/promise.h"

namespace api {

// Script-visible texts of the upload source.
inline constexpr char kNotAViewMessage[] = "push() takes a Buffer, a typed array or a DataView";
inline constexpr char kPushInFlightMessage[] = "The chunk before has not gone into the upload yet";
inline constexpr char kUploadNotReadingMessage[] = "The upload is not being read: it has ended or not started";
inline constexpr char kWriteFailedPrefix[] = "The upload chunk could not be written: ";
inline constexpr char kLateStartLog[] = "An upload was asked to start after its body function was released";

class ChunkedUploadSource : public gin::Wrappable<ChunkedUploadSource>, public net::ChunkedDataPipeGetter {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  static constexpr char kTypeName[] = "ChunkedUploadSource";

  // The source, wrapped, serving the getter on `receiver`; an empty handle when no wrapper could be made.
  static gin::Handle<ChunkedUploadSource> Create(v8::Isolate* isolate,
                                                 ipc::PendingReceiver<net::ChunkedDataPipeGetter> receiver,
                                                 v8::Local<v8::Function> body_function);

  ChunkedUploadSource(const ChunkedUploadSource&) = delete;
  ChunkedUploadSource& operator=(const ChunkedUploadSource&) = delete;
  ~ChunkedUploadSource() override;

  // net::ChunkedDataPipeGetter:
  void GetSize(GetSizeCallback callback) override;
  void StartReading(ipc::DataPipeProducerHandle pipe) override;

  // Script members.
  v8::Local<v8::Promise> Push(v8::Isolate* isolate, v8::Local<v8::Value> chunk);
  void Close();

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kTypeName; }

 private:
  ChunkedUploadSource(v8::Isolate* isolate, ipc::PendingReceiver<net::ChunkedDataPipeGetter> receiver,
                      v8::Local<v8::Function> body_function);

  // Writes what is left of the chunk in flight as the pipe takes it.
  void WriteChunk();
  void OnPushWritten(ipc::Result result);
  // Releases the function, the pipe and the getter; the size answer stays unsent.
  void End();

  v8::Isolate* const isolate_;
  GetSizeCallback size_callback_;
  ipc::Receiver<net::ChunkedDataPipeGetter> receiver_{this};
  ipc::DataPipeProducerHandle producer_;
  bool writing_ = false;
  // close() came while a chunk was going in.
  bool close_after_write_ = false;
  uint64_t bytes_pushed_ = 0;
  v8::Global<v8::Function> body_function_;
  // The chunk in flight, what of it went in, and its promise.
  std::vector<uint8_t> chunk_;
  size_t chunk_written_ = 0;
  // The chunk went in (or failed); its settlement is posted.
  bool write_ended_ = false;
  std::optional<binding::Promise<void>> push_promise_;
  base::WeakPtrFactory<ChunkedUploadSource> weak_factory_{this};
};

}  // namespace api
