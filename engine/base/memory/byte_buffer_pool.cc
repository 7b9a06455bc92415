/*
 * Keeps a thread's large buffers in a small thread-local pool between uses. Recycle stores a
 * buffer, displacing smaller ones to stay within the bounds, Take hands out the best fit, and Grow
 * combines the two for a buffer that must become larger. `bytes` has to match the summed
 * capacities of the kept buffers, so insertions and removals update it. A delayed task on the
 * thread's runner frees the pool after a spell without use.
 */
#include "engine/base/memory/byte_buffer_pool.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/task_runner.h"

namespace base {
namespace {

struct Pool {
  ~Pool();

  std::vector<std::vector<uint8_t>> buffers;
  size_t bytes = 0;
  bool used_since_check = false;
  bool release_pending = false;
};

// Buffers recycled while the thread's own objects die at its exit must not find a pool already gone.
thread_local bool t_pool_destroyed = false;

// Null once the thread's pool has been destroyed; Take then allocates and Recycle lets the buffer
// be freed.
Pool* CurrentPool() {
  if (t_pool_destroyed) return nullptr;
  thread_local Pool pool;
  return &pool;
}

Pool::~Pool() { t_pool_destroyed = true; }

size_t RoundedCapacity(size_t capacity) {
  constexpr size_t kStep = ByteBufferPool::kMinPooledCapacity;
  if (capacity < kStep || capacity > ByteBufferPool::kMaxPooledCapacity) return capacity;
  // Rounds up to the next step: 70000 becomes 131072. The maximum is itself a multiple of the
  // step, so the result never exceeds it.
  return (capacity + kStep - 1) / kStep * kStep;
}

void ReleaseIfIdle() {
  Pool* pool = CurrentPool();
  if (!pool) return;
  pool->release_pending = false;
  if (pool->buffers.empty()) return;
  if (!pool->used_since_check) {
    pool->buffers.clear();
    pool->bytes = 0;
    return;
  }
  // Recent use buys one more interval: a buffer whose recycling at 0 s started the timer, with no
  // later use, survives the check at 2 s and is freed at 4 s.
  pool->used_since_check = false;
  if (!SingleThreadTaskRunner::CurrentDefaultHandle::IsSet()) return;
  pool->release_pending = SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(
      BindOnce(&ReleaseIfIdle), ByteBufferPool::kIdleRelease);
}

}  // namespace

// static
std::vector<uint8_t> ByteBufferPool::Take(size_t wanted, size_t minimum) {
  minimum = std::min(minimum, wanted);
  Pool* pool = minimum >= kMinPooledCapacity ? CurrentPool() : nullptr;
  if (pool && !pool->buffers.empty()) {
    pool->used_since_check = true;
    // The smallest that holds `wanted`, else the largest that holds `minimum`.
    auto best = pool->buffers.end();
    for (auto it = pool->buffers.begin(); it != pool->buffers.end(); ++it) {
      const size_t capacity = it->capacity();
      if (capacity < minimum) continue;
      if (best == pool->buffers.end()) {
        best = it;
        continue;
      }
      const size_t best_capacity = best->capacity();
      const bool fits = capacity >= wanted;
      const bool best_fits = best_capacity >= wanted;
      // With 128, 256 and 1024 KiB kept and a minimum of 64 KiB, wanting 200 KiB picks 256 and
      // wanting 2048 KiB picks 1024.
      if (fits ? (!best_fits || capacity < best_capacity) : (!best_fits && capacity > best_capacity)) best = it;
    }
    if (best != pool->buffers.end()) {
      std::vector<uint8_t> buffer = std::move(*best);
      pool->buffers.erase(best);
      pool->bytes -= buffer.capacity();
      return buffer;
    }
  }
  std::vector<uint8_t> buffer;
  buffer.reserve(RoundedCapacity(minimum));
  return buffer;
}

// static
void ByteBufferPool::Recycle(std::vector<uint8_t> buffer) {
  const size_t capacity = buffer.capacity();
  if (capacity < kMinPooledCapacity || capacity > kMaxPooledCapacity) return;
  Pool* pool = CurrentPool();
  if (!pool) return;
  pool->used_since_check = true;
  // Smaller kept buffers give way to a larger one: big messages are where reuse pays.
  while (pool->buffers.size() == kMaxPooledBuffers || pool->bytes + capacity > kMaxPooledBytes) {
    auto smallest = std::min_element(pool->buffers.begin(), pool->buffers.end(),
                                     [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    // Only strictly smaller buffers are displaced; otherwise the incoming one is freed on return.
    if (smallest == pool->buffers.end() || smallest->capacity() >= capacity) return;
    pool->bytes -= smallest->capacity();
    pool->buffers.erase(smallest);
  }
  pool->bytes += capacity;
  pool->buffers.push_back(std::move(buffer));
  // At most one check is pending. Without a task runner, kept buffers stay until taken, displaced
  // or the thread ends.
  if (!pool->release_pending && SingleThreadTaskRunner::CurrentDefaultHandle::IsSet()) {
    pool->release_pending =
        SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(BindOnce(&ReleaseIfIdle), kIdleRelease);
  }
}

// static
size_t ByteBufferPool::PooledBuffersForTesting() {
  Pool* pool = CurrentPool();
  return pool ? pool->buffers.size() : 0;
}

// static
size_t ByteBufferPool::PooledBytesForTesting() {
  Pool* pool = CurrentPool();
  return pool ? pool->bytes : 0;
}

uint8_t* ByteBufferPool::Grow(std::vector<uint8_t>* buffer, size_t size, size_t* actual_size) {
  if (size >= kMinPooledCapacity && buffer->capacity() < size) {
    std::vector<uint8_t> larger = Take(size);
    // Only lengthens: shrinking a reused buffer would make later growth zero those bytes again.
    if (larger.size() < size) larger.resize(size);
    // The copy fits, because the old size is at most the old capacity, which is below `size`.
    if (!buffer->empty()) std::memcpy(larger.data(), buffer->data(), buffer->size());
    Recycle(std::exchange(*buffer, std::move(larger)));
  }
  // A reused buffer may already be longer than `size`; it is not cut, and the caller learns the
  // real length from `*actual_size`.
  if (buffer->size() < size) buffer->resize(size);
  *actual_size = buffer->size();
  return buffer->data();
}

}  // namespace base
