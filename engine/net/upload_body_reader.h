#pragma once

// Reads a request's body for the HTTP(S) loader, element after element: bytes, file ranges, data pipes (each
// getter asked for its size first) and a chunked data pipe (its size asked before it starts writing, and
// checked against what arrived once the pipe ends). A pipe that is empty for now makes the reader wait and
// tell its owner when to read again.
//
//   reader.Prepare(base::BindOnce(&Loader::OnBodyReady, ...));   // OK or an error; size() is known then
//   size_t got = reader.Read(buffer, &state);                      // kData, kWait, kEnd or kError
//
// One sequence; the owner keeps the reader alive while it reads.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/base/files/file.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/remote.h"
#include "engine/net/resource_request_body.h"

namespace net {

class UploadBodyReader {
 public:
  enum class State { kData, kWait, kEnd, kError };

  explicit UploadBodyReader(scoped_refptr<ResourceRequestBody> body);
  UploadBodyReader(const UploadBodyReader&) = delete;
  UploadBodyReader& operator=(const UploadBodyReader&) = delete;
  ~UploadBodyReader();

  // Opens the files and asks each pipe getter; `ready` gets OK or the net error that ends the body.
  void Prepare(base::OnceCallback<void(int error)> ready);
  // The total, or -1 when a chunked pipe leaves it unknown until the end.
  int64_t size() const { return size_; }
  uint64_t position() const { return position_; }
  // The error of a kError read.
  int error() const { return error_; }

  // Called when a read that gave kWait may give more now.
  void set_on_readable(base::RepeatingClosure on_readable) { on_readable_ = std::move(on_readable); }
  size_t Read(std::span<char> buffer, State* state);

  // Starts again from the first byte, for a request sent once more; false when a pipe's bytes are gone.
  bool Rewind();

 private:
  struct Element;

  void OnPipeSize(size_t index, int32_t status, uint64_t size);
  void OnChunkedSize(int32_t status, uint64_t size);
  void MaybeReady();
  void OnPipeReadable();
  size_t ReadPipe(Element& element, std::span<char> buffer, State* state);

  scoped_refptr<ResourceRequestBody> body_;
  std::vector<std::unique_ptr<Element>> elements_;
  size_t current_ = 0;
  uint64_t position_ = 0;
  int64_t size_ = 0;
  int error_ = 0;
  int sizes_pending_ = 0;
  base::OnceCallback<void(int)> ready_;
  base::RepeatingClosure on_readable_;
  base::WeakPtrFactory<UploadBodyReader> weak_factory_{this};
};

}  // namespace net
