#include "engine/base/memory/byte_buffer_pool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/base/test/test_mock_time_task_runner.h"

namespace base {
namespace {

constexpr size_t kMiB = 1024 * 1024;

std::vector<uint8_t> WithCapacity(size_t capacity) {
  std::vector<uint8_t> buffer;
  buffer.reserve(capacity);
  return buffer;
}

// Each pool belongs to its thread: a test on a thread of its own starts with an empty one.
template <typename Body>
void OnFreshThread(Body body) {
  std::thread thread(body);
  thread.join();
}

TEST(ByteBufferPoolTest, KeepsOnlyBuffersWithinItsBounds) {
  OnFreshThread([] {
    ByteBufferPool::Recycle(WithCapacity(ByteBufferPool::kMinPooledCapacity - 1));
    ByteBufferPool::Recycle(WithCapacity(ByteBufferPool::kMaxPooledCapacity + 1));
    EXPECT_EQ(ByteBufferPool::PooledBuffersForTesting(), 0u) << "too small or too large to keep";

    for (size_t i = 0; i < ByteBufferPool::kMaxPooledBuffers + 2; ++i) ByteBufferPool::Recycle(WithCapacity(kMiB));
    EXPECT_EQ(ByteBufferPool::PooledBuffersForTesting(), ByteBufferPool::kMaxPooledBuffers);

    // Larger buffers push the smallest out, up to the bytes the pool may hold.
    for (int i = 0; i < 3; ++i) ByteBufferPool::Recycle(WithCapacity(ByteBufferPool::kMaxPooledCapacity));
    EXPECT_LE(ByteBufferPool::PooledBytesForTesting(), ByteBufferPool::kMaxPooledBytes);
    EXPECT_EQ(ByteBufferPool::PooledBuffersForTesting(),
              ByteBufferPool::kMaxPooledBytes / ByteBufferPool::kMaxPooledCapacity);
  });
}

TEST(ByteBufferPoolTest, HandsOutTheSmallestFittingBufferWithItsOldBytes) {
  OnFreshThread([] {
    std::vector<uint8_t> used(3 * kMiB, 7);
    ByteBufferPool::Recycle(std::move(used));
    ByteBufferPool::Recycle(WithCapacity(kMiB));
    ByteBufferPool::Recycle(WithCapacity(8 * kMiB));

    std::vector<uint8_t> taken = ByteBufferPool::Take(2 * kMiB);
    EXPECT_EQ(taken.capacity(), 3 * kMiB);
    // Not cleared: reusing a buffer for a message of the same size writes it only once.
    ASSERT_EQ(taken.size(), 3 * kMiB);
    EXPECT_EQ(taken[3 * kMiB - 1], 7);

    // With none holding `wanted`, the largest holding `minimum`; with none at all, a new one of `minimum`.
    EXPECT_EQ(ByteBufferPool::Take(16 * kMiB, 512 * 1024).capacity(), 8 * kMiB);
    EXPECT_EQ(ByteBufferPool::Take(16 * kMiB, 512 * 1024).capacity(), kMiB);
    std::vector<uint8_t> fresh = ByteBufferPool::Take(16 * kMiB, 512 * 1024 + 1);
    EXPECT_TRUE(fresh.empty());
    // Rounded up, so that a frame a few bytes larger than the message it carries fits the same buffer.
    EXPECT_EQ(fresh.capacity(), 512 * 1024 + ByteBufferPool::kMinPooledCapacity);
    EXPECT_EQ(ByteBufferPool::PooledBuffersForTesting(), 0u);
  });
}

// A writer's growing buffer: small sizes grow in place, a size the pool keeps moves the bytes written so far
// into a kept buffer, and the next writer of that size reuses it.
TEST(ByteBufferPoolTest, AGrowingBufferKeepsItsBytesAndMovesIntoKeptMemory) {
  OnFreshThread([] {
    std::vector<uint8_t> buffer;
    size_t actual_size = 0;
    uint8_t* bytes = ByteBufferPool::Grow(&buffer, 16, &actual_size);
    ASSERT_EQ(actual_size, 16u);
    for (uint8_t i = 0; i < 16; ++i) bytes[i] = i;

    bytes = ByteBufferPool::Grow(&buffer, 3 * ByteBufferPool::kMinPooledCapacity / 2, &actual_size);
    EXPECT_GE(actual_size, 3 * ByteBufferPool::kMinPooledCapacity / 2);
    EXPECT_EQ(bytes, buffer.data());
    EXPECT_EQ(buffer.size(), actual_size);
    for (uint8_t i = 0; i < 16; ++i) ASSERT_EQ(bytes[i], i);
    // Asking for less than it has changes nothing.
    EXPECT_EQ(ByteBufferPool::Grow(&buffer, 100, &actual_size), bytes);
    EXPECT_EQ(actual_size, buffer.size());

    ByteBufferPool::Recycle(std::move(buffer));
    EXPECT_EQ(ByteBufferPool::PooledBuffersForTesting(), 1u);
    std::vector<uint8_t> next;
    EXPECT_EQ(ByteBufferPool::Grow(&next, ByteBufferPool::kMinPooledCapacity, &actual_size), bytes);
    EXPECT_EQ(ByteBufferPool::PooledBuffersForTesting(), 0u);
  });
}

TEST(ByteBufferPoolTest, AnUnusedPoolIsFreedAndStopsPosting) {
  OnFreshThread([] {
    auto runner = MakeRefCounted<TestMockTimeTaskRunner>();
    SingleThreadTaskRunner::CurrentDefaultHandle handle(runner);
    ByteBufferPool::Recycle(WithCapacity(kMiB));
    // In use all along: kept.
    for (int i = 0; i < 10; ++i) {
      runner->FastForwardBy(ByteBufferPool::kIdleRelease / 2);
      ByteBufferPool::Recycle(ByteBufferPool::Take(kMiB));
    }
    EXPECT_EQ(ByteBufferPool::PooledBuffersForTesting(), 1u);
    runner->FastForwardBy(ByteBufferPool::kIdleRelease * 2);
    EXPECT_EQ(ByteBufferPool::PooledBuffersForTesting(), 0u);
    EXPECT_EQ(runner->GetPendingTaskCount(), 0u);
  });
}

}  // namespace
}  // namespace base
