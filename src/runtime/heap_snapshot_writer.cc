/*
 * Takes a heap snapshot and has V8 push its JSON, chunk by chunk, through a stream adapter into
 * the caller's file; success is read from the flag that the end-of-stream call sets.
 */
#include "src/runtime/heap_snapshot_writer.h"

#include <algorithm>

#include "engine/base/logging.h"

namespace runtime {

bool WriteHeapSnapshot(v8::Isolate* isolate, base::File* file) {
  if (!file->IsValid()) return false;
  const v8::HeapSnapshot* snapshot = isolate->GetHeapProfiler()->TakeHeapSnapshot();
  if (!snapshot) return false;
  HeapSnapshotFileStream stream(file);
  snapshot->Serialize(&stream, v8::HeapSnapshot::kJSON);
  // The profiler keeps every snapshot it took until it is told to let it go.
  const_cast<v8::HeapSnapshot*>(snapshot)->Delete();
  return stream.is_complete();
}

HeapSnapshotFileStream::HeapSnapshotFileStream(base::File* file) : file_(file) { CHECK(file_); }

HeapSnapshotFileStream::~HeapSnapshotFileStream() = default;

int HeapSnapshotFileStream::GetChunkSize() { return kChunkSize; }

v8::OutputStream::WriteResult HeapSnapshotFileStream::WriteAsciiChunk(char* data, int size) {
  size = std::max(size, 0);
  if (size == 0) return kContinue;
  // A short write, say 100 of 65536 bytes, or an error's -1 differs from the size and aborts, so
  // EndOfStream is not called.
  return file_->WriteAtCurrentPos(data, size) == size ? kContinue : kAbort;
}

void HeapSnapshotFileStream::EndOfStream() { is_complete_ = true; }

}  // namespace runtime
