#pragma once

// Heap snapshots of an isolate written to a file in the engine's JSON snapshot format, the format developer tools
// load.
//
//   base::File file(path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
//   bool written = runtime::WriteHeapSnapshot(isolate, &file);

#include <v8-profiler.h>
#include <v8.h>

#include "engine/base/files/file.h"

namespace runtime {

// True when a complete snapshot was written. A file that is not open gives false before any snapshot is taken; a
// write that fails stops the serialisation, and the file then holds an incomplete snapshot.
bool WriteHeapSnapshot(v8::Isolate* isolate, base::File* file);

// The engine's output stream over a file: each chunk is written at the file's current position.
class HeapSnapshotFileStream final : public v8::OutputStream {
 public:
  static constexpr int kChunkSize = 65536;

  // `file` is not owned and must outlive the stream.
  explicit HeapSnapshotFileStream(base::File* file);
  HeapSnapshotFileStream(const HeapSnapshotFileStream&) = delete;
  HeapSnapshotFileStream& operator=(const HeapSnapshotFileStream&) = delete;
  ~HeapSnapshotFileStream() override;

  // True once the engine has reported the end of the stream, which it does only when every chunk was written.
  bool is_complete() const { return is_complete_; }

  int GetChunkSize() override;
  // kAbort when the chunk could not be written whole; a negative size writes nothing.
  WriteResult WriteAsciiChunk(char* data, int size) override;
  void EndOfStream() override;

 private:
  base::File* const file_;
  bool is_complete_ = false;
};

}  // namespace runtime
