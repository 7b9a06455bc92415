#pragma once

// Large byte buffers kept on their thread for the next message of a stream. A buffer of a megabyte handed
// back to the allocator goes back to the kernel, and the next one is faulted in again page by page; a stream
// of big messages spends much of its time there. The pool keeps a few such buffers for reuse instead.
//
//   std::vector<uint8_t> buffer = base::ByteBufferPool::Take(size);  // capacity >= size
//   buffer.resize(size);                                              // then overwrite all of it
//   ...
//   base::ByteBufferPool::Recycle(std::move(buffer));                 // kept, or freed
//
// A buffer from the pool holds the bytes its last user left, and its size is whatever that user left: resize
// it to what you need and overwrite it; growing within its capacity zeroes only the new part, so a buffer
// reused for messages of one size is never cleared.
//
// One pool per thread, without locks: a buffer recycled on another thread joins that thread's pool. The pool
// is bounded: only buffers of kMinPooledCapacity to kMaxPooledCapacity bytes are kept, at most
// kMaxPooledBuffers of them and kMaxPooledBytes in all (a buffer beyond a bound is freed at once), and on a
// thread with a task runner everything is freed once the pool has not been used for kIdleRelease.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/time.h"

namespace base {

class ByteBufferPool {
 public:
  // Smaller buffers cost the allocator nothing to reuse on its own.
  static constexpr size_t kMinPooledCapacity = 64 * 1024;
  static constexpr size_t kMaxPooledCapacity = 8 * 1024 * 1024;
  static constexpr size_t kMaxPooledBuffers = 4;
  static constexpr size_t kMaxPooledBytes = 16 * 1024 * 1024;
  static constexpr TimeDelta kIdleRelease = TimeDelta::FromSeconds(2);

  // A kept buffer of at least `capacity` bytes (the smallest such), else a new empty one with that capacity.
  // New buffers of a size the pool keeps are rounded up to a multiple of kMinPooledCapacity, so that sizes a
  // few bytes apart (a message's bytes and the frame that carries them) fit the same buffers.
  static std::vector<uint8_t> Take(size_t capacity) { return Take(capacity, capacity); }
  // Prefers a kept buffer of at least `wanted` bytes, then one of at least `minimum`; else a new empty one of
  // `minimum`. For a size a peer announced but has not sent: a kept buffer costs nothing new, a new one is no
  // bigger than what has come.
  static std::vector<uint8_t> Take(size_t wanted, size_t minimum);
  static void Recycle(std::vector<uint8_t> buffer);

  // For writers that grow the memory they write into (a serializer's reallocation hook): makes `buffer` at
  // least `size` bytes, its bytes kept, moving them into a kept buffer once the size is one the pool keeps;
  // the buffer's old storage goes back to the pool. Returns the buffer's bytes and sets `*actual_size` to
  // its size. Recycle the buffer when the writer is done with it.
  static uint8_t* Grow(std::vector<uint8_t>* buffer, size_t size, size_t* actual_size);

  // What this thread's pool holds, for tests.
  static size_t PooledBuffersForTesting();
  static size_t PooledBytesForTesting();
};

}  // namespace base
