/*
 * These tests drive both ends of a data pipe directly on one thread. Reads and writes return at
 * once, moving as many bytes as they can or telling the caller to wait, while readable and
 * writable notifications run only when the task loop does. That is why the callback tests pump the
 * loop with RunUntilIdle() between a step and the check of its call count.
 */
#include "engine/ipc/data_pipe.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"

namespace ipc {
namespace {

// Borrows the text without its terminating zero, so "tail" is four bytes. The text must outlive
// the span; the tests pass literals.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class DataPipeTest : public testing::Test {
 protected:
  void MakePipe(uint32_t capacity) {
    DataPipeOptions options;
    options.capacity_bytes = capacity;
    ASSERT_EQ(CreateDataPipe(&options, producer_, consumer_), Result::kOk);
  }

  // The 7-byte buffer makes longer content take several reads. It stops at the first result other
  // than kOk, so the caller cannot tell an empty pipe from a closed one.
  std::string ReadAvailable() {
    std::string out;
    uint8_t buffer[7];
    size_t read = 0;
    while (consumer_.ReadData(buffer, &read) == Result::kOk) out.append(reinterpret_cast<char*>(buffer), read);
    return out;
  }

  base::SingleThreadTaskExecutor executor_;
  DataPipeProducerHandle producer_;
  DataPipeConsumerHandle consumer_;
};

TEST_F(DataPipeTest, BytesWrapAroundTheBufferInOrder) {
  MakePipe(8);
  size_t written = 0;
  ASSERT_EQ(producer_.WriteData(Bytes("abcdef"), &written), Result::kOk);
  EXPECT_EQ(written, 6u);
  uint8_t four[4];
  size_t read = 0;
  ASSERT_EQ(consumer_.ReadData(four, &read), Result::kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(four), read), "abcd");
  // Takes what fits (6 of 7), wrapping past the end of the buffer.
  ASSERT_EQ(producer_.WriteData(Bytes("ghijklm"), &written), Result::kOk);
  EXPECT_EQ(written, 6u);
  // Two old bytes and six new ones fill all 8, so not even one more fits. The 'm' left over from
  // the partial write was not kept either: a writer has to send again whatever lies beyond
  // `written`.
  EXPECT_EQ(producer_.WriteData(Bytes("x"), &written), Result::kShouldWait);
  EXPECT_EQ(ReadAvailable(), "efghijkl");
}

TEST_F(DataPipeTest, EndOfStreamAfterTheLastBytes) {
  MakePipe(16);
  size_t written = 0;
  ASSERT_EQ(producer_.WriteData(Bytes("tail"), &written), Result::kOk);
  uint8_t buffer[16];
  size_t read = 0;
  // Closes with four bytes unread. They are still delivered with kOk, and only the read after them
  // reports the end.
  producer_.reset();
  ASSERT_EQ(consumer_.ReadData(buffer, &read), Result::kOk);
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(consumer_.ReadData(buffer, &read), Result::kFailedPrecondition);
}

TEST_F(DataPipeTest, WritingAfterTheConsumerClosedFails) {
  MakePipe(16);
  consumer_.reset();
  size_t written = 0;
  EXPECT_EQ(producer_.WriteData(Bytes("lost"), &written), Result::kFailedPrecondition);
  // The count started at 0, so this shows that the failed call claimed no bytes.
  EXPECT_EQ(written, 0u);
}

TEST_F(DataPipeTest, ZeroCapacityIsRefused) {
  DataPipeOptions options;
  options.capacity_bytes = 0;
  EXPECT_EQ(CreateDataPipe(&options, producer_, consumer_), Result::kInvalidArgument);
  // A refused call leaves both handles as they were, without a half-made pipe.
  EXPECT_FALSE(producer_.is_valid());
  EXPECT_FALSE(consumer_.is_valid());
}

TEST_F(DataPipeTest, ReadableCallbackIsPostedNotRunInline) {
  MakePipe(16);
  int calls = 0;
  consumer_.SetReadableCallback(base::BindRepeating([](int* count) { ++*count; }, &calls));
  size_t written = 0;
  ASSERT_EQ(producer_.WriteData(Bytes("a"), &written), Result::kOk);
  ASSERT_EQ(producer_.WriteData(Bytes("b"), &written), Result::kOk);
  EXPECT_EQ(calls, 0);
  base::RunLoop().RunUntilIdle();
  // Both writes are covered by one notification that was still queued.
  EXPECT_EQ(calls, 1);
  // Emptying the pipe first means that the second call can only come from the producer closing,
  // which also counts as readable.
  EXPECT_EQ(ReadAvailable(), "ab");
  producer_.reset();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(calls, 2);
}

TEST_F(DataPipeTest, WritableCallbackWhenRoomAppearsOrConsumerCloses) {
  MakePipe(2);
  size_t written = 0;
  // Fills the pipe before the callback is set, so that there is no room to announce at first.
  ASSERT_EQ(producer_.WriteData(Bytes("ab"), &written), Result::kOk);
  int calls = 0;
  producer_.SetWritableCallback(base::BindRepeating([](int* count) { ++*count; }, &calls));
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(calls, 0);  // full: nothing to act on
  uint8_t one[1];
  size_t read = 0;
  ASSERT_EQ(consumer_.ReadData(one, &read), Result::kOk);
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(calls, 1);
  // One byte is already free and was announced, so the second call comes from the closing. It lets
  // a waiting writer find out that its next write will fail.
  consumer_.reset();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(calls, 2);
}

TEST_F(DataPipeTest, NoCallbackAfterItsEndCloses) {
  MakePipe(16);
  int calls = 0;
  consumer_.SetReadableCallback(base::BindRepeating([](int* count) { ++*count; }, &calls));
  size_t written = 0;
  ASSERT_EQ(producer_.WriteData(Bytes("a"), &written), Result::kOk);
  // Closing the handle must cancel the queued task as well as later ones, or the callback would
  // run for an end that no longer exists.
  consumer_.reset();  // the notification is already queued
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace ipc
