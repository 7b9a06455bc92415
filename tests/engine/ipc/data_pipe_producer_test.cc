/*
 * These tests stream a 300,000-byte temporary file, or bytes in memory, through a pipe with the
 * producer and read the other end on the test's own thread. A test hands a source to the producer
 * and then calls Drain(), which runs a loop until the consumer is closed and a result has been
 * reported through OnWritten(). The readable callback collects the bytes in the fixture, where the
 * test compares them with the source. The cancellation test runs a loop of its own, since no
 * result will come there.
 */
#include "engine/ipc/data_pipe_producer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/ipc/bytes_data_source.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/file_data_source.h"
#include "engine/ipc/filtered_data_source.h"

namespace ipc {
namespace {

// i * 13 modulo 26 is 0 or 13, so letters alternate ("anan..."), and i / 251 moves both on by one
// every 251 bytes: index 251 gives 'o' and 252 gives 'b'. The text repeats after 3,263 bytes, so
// data shifted by one 4096-byte pipe length does not match itself.
std::string Pattern(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + (i * 13 + i / 251) % 26);
  return bytes;
}

// Writes into strings and vectors owned by the test, because the filter itself is moved into the
// source and then into the producer. Both targets must outlive the producer.
class RecordingFilter : public FilteredDataSource::Filter {
 public:
  RecordingFilter(std::string* seen, std::vector<Result>* done) : seen_(seen), done_(done) {}
  void OnRead(std::span<const uint8_t> bytes) override { seen_->append(bytes.begin(), bytes.end()); }
  void OnDone(Result result) override { done_->push_back(result); }

 private:
  std::string* seen_;
  std::vector<Result>* done_;
};

class DataPipeProducerTest : public testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so the tests can rely on the file being
  // there with exactly contents_ in it.
  void SetUp() override {
    base::ThreadPoolInstance::Create("DataPipeProducerTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    path_ = dir_.GetPath().Append("source.bin");
    ASSERT_TRUE(base::WriteFile(path_, contents_));
  }
  // Runs after the test body, so a producer local to the test is gone before the pool is, while
  // the fixture's members are destroyed later.
  void TearDown() override { base::ThreadPoolInstance::Destroy(); }

  // Opens the file anew on each call, so every source gets a File of its own to own.
  base::File OpenSource() { return base::File(path_, base::File::FLAG_OPEN | base::File::FLAG_READ); }

  void MakePipe(uint32_t capacity) {
    DataPipeOptions options;
    options.capacity_bytes = capacity;
    ASSERT_EQ(CreateDataPipe(&options, producer_handle_, consumer_), Result::kOk);
  }

  // Reads the consumer on this thread until the stream ends and the producer has reported.
  void Drain(std::optional<size_t> stop_after = std::nullopt) {
    // The consumer must still be open here: closing it is one of the two events that end the loop.
    // Unretained is enough because the fixture outlives loop.Run().
    base::RunLoop loop;
    quit_ = loop.QuitClosure();
    consumer_.SetReadableCallback(
        base::BindRepeating(&DataPipeProducerTest::OnReadable, base::Unretained(this), stop_after));
    loop.Run();
  }

  void OnReadable(std::optional<size_t> stop_after) {
    uint8_t buffer[1000];
    size_t read = 0;
    // Reads until the pipe is empty, then returns and relies on the repeating callback for the
    // next bytes. A result other than kOk or kShouldWait counts as the end of the stream.
    while (consumer_.is_valid()) {
      const Result result = consumer_.ReadData(buffer, &read);
      if (result == Result::kShouldWait) return;
      if (result != Result::kOk) {
        consumer_.reset();
        MaybeQuit();
        return;
      }
      received_.append(reinterpret_cast<char*>(buffer), read);
      // Checked after each read of at most 1000 bytes, so a limit of 10000 stops with 10000 to
      // 10999 bytes received.
      if (stop_after && received_.size() >= *stop_after) {
        consumer_.reset();
        MaybeQuit();
        return;
      }
    }
  }

 public:
  void OnWritten(Result result) {
    result_ = result;
    MaybeQuit();
  }
  // The result and the closing of the consumer can come in either order. Both paths call this, and
  // whichever comes second ends the loop; quitting on the first would leave the other unchecked.
  void MaybeQuit() {
    if (result_ && !consumer_.is_valid()) quit_.Run();
  }

 protected:
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  base::FilePath path_;
  const std::string contents_ = Pattern(300 * 1000);
  DataPipeProducerHandle producer_handle_;
  DataPipeConsumerHandle consumer_;
  std::string received_;
  // Empty until a write reports, which lets a test tell "no callback" from any result.
  std::optional<Result> result_;
  base::RepeatingClosure quit_;
};

TEST_F(DataPipeProducerTest, WritesAFileRangeThroughASmallPipe) {
  MakePipe(4096);  // far smaller than the range: the producer has to wait for the reader many times
  auto file = std::make_unique<FileDataSource>(OpenSource());
  // The second argument is an end offset, not a length: bytes 1234 up to but not including 250000,
  // which makes 248,766 bytes.
  file->SetRange(1234, 250 * 1000);
  std::string seen;
  std::vector<Result> done;
  auto source = std::make_unique<FilteredDataSource>(std::move(file), std::make_unique<RecordingFilter>(&seen, &done));
  DataPipeProducer producer(std::move(producer_handle_));
  producer.Write(std::move(source), base::BindOnce(&DataPipeProducerTest::OnWritten, base::Unretained(this)));
  Drain();
  EXPECT_EQ(result_, Result::kOk);
  EXPECT_EQ(received_, contents_.substr(1234, 250 * 1000 - 1234));
  EXPECT_EQ(seen, received_);  // the filter saw every byte, in order
  // Exactly one entry: the filter is told of the end once.
  EXPECT_EQ(done, std::vector<Result>{Result::kOk});
}

TEST_F(DataPipeProducerTest, ConsumerLeavingEndsTheWrite) {
  MakePipe(4096);
  DataPipeProducer producer(std::move(producer_handle_));
  producer.Write(std::make_unique<FileDataSource>(OpenSource()),
                 base::BindOnce(&DataPipeProducerTest::OnWritten, base::Unretained(this)));
  // At most 10,999 bytes are read and 4096 more fit in the pipe, so the write of 300,000 bytes
  // cannot have finished when the consumer closes.
  Drain(/*stop_after=*/10000);
  EXPECT_EQ(result_, Result::kFailedPrecondition);
  EXPECT_LT(received_.size(), contents_.size());
}

TEST_F(DataPipeProducerTest, RangeBeyondTheFileFails) {
  MakePipe(64 * 1024);
  auto file = std::make_unique<FileDataSource>(OpenSource());
  // Asks for offsets 299,990 to 300,010, of which only the first ten bytes exist. The test checks
  // the reported result, not whether those ten bytes arrive.
  file->SetRange(contents_.size() - 10, contents_.size() + 10);
  DataPipeProducer producer(std::move(producer_handle_));
  producer.Write(std::move(file), base::BindOnce(&DataPipeProducerTest::OnWritten, base::Unretained(this)));
  Drain();
  EXPECT_EQ(result_, Result::kOutOfRange);
}

TEST_F(DataPipeProducerTest, DestroyingTheProducerCancelsWithoutCallback) {
  MakePipe(4096);
  auto producer = std::make_unique<DataPipeProducer>(std::move(producer_handle_));
  producer->Write(std::make_unique<FileDataSource>(OpenSource()),
                  base::BindOnce(&DataPipeProducerTest::OnWritten, base::Unretained(this)));
  // Drain() would hang after this, since it waits for a result that must not come. The loop below
  // ends on the closed pipe alone.
  producer.reset();
  // The pipe closes soon after: the reader sees the end of the stream.
  base::RunLoop loop;
  consumer_.SetReadableCallback(base::BindRepeating(
      [](DataPipeConsumerHandle* consumer, base::RepeatingClosure quit) {
        uint8_t buffer[8192];
        size_t read = 0;
        Result result;
        // Discards the bytes written before the cancel. On kShouldWait the callback returns and
        // waits for the next notification; only kFailedPrecondition quits.
        while ((result = consumer->ReadData(buffer, &read)) == Result::kOk) {
        }
        if (result == Result::kFailedPrecondition) quit.Run();
      },
      &consumer_, loop.QuitClosure()));
  loop.Run();
  // Runs tasks still queued on this thread, so that a late completion would set result_ before the
  // check.
  base::RunLoop().RunUntilIdle();
  EXPECT_FALSE(result_);
}

TEST(FileDataSourceTest, ReadFailureKindsFollowTheFileError) {
  // Opening fails here, and the source keeps that error until Read() reports it as kNotFound.
  FileDataSource missing(
      base::File(base::FilePath("/nonexistent/dir/file"), base::File::FLAG_OPEN | base::File::FLAG_READ));
  uint8_t buffer[4];
  EXPECT_EQ(missing.Read(0, buffer).result, Result::kNotFound);
  EXPECT_EQ(FileDataSource::ResultForFileError(base::File::FILE_ERROR_ACCESS_DENIED), Result::kPermissionDenied);
  EXPECT_EQ(FileDataSource::ResultForFileError(base::File::FILE_ERROR_NO_MEMORY), Result::kResourceExhausted);
  EXPECT_EQ(FileDataSource::ResultForFileError(base::File::FILE_ERROR_IO), Result::kUnknown);
}

}  // namespace
}  // namespace ipc

namespace ipc {
namespace {

// Successive writes go into one open pipe, each completion posted; a last Write() closes it.
TEST_F(DataPipeProducerTest, SuccessiveWritesKeepThePipeOpenUntilTheLast) {
  MakePipe(4096);
  DataPipeProducer producer(std::move(producer_handle_));
  // The first part is larger than the pipe, so its completion depends on Drain() reading. The
  // second write starts inside the first one's completion callback.
  const std::string first = Pattern(10000), second = "and then some";
  std::vector<std::string> steps;
  base::RunLoop loop;
  producer.WriteAndKeepOpen(std::make_unique<BytesDataSource>(first), base::BindOnce([&](Result result) {
                              steps.push_back(result == Result::kOk ? "first" : "first failed");
                              // Borrowed bytes: `second` outlives the write.
                              producer.Write(std::make_unique<BytesDataSource>(std::span<const uint8_t>(
                                                 reinterpret_cast<const uint8_t*>(second.data()), second.size())),
                                             base::BindOnce([&](Result result) {
                                               steps.push_back(result == Result::kOk ? "second" : "second failed");
                                               // Only the last write reports to the fixture, so
                                               // Drain() cannot end on the first result. The
                                               // captured locals stay alive because Drain() returns
                                               // after both callbacks have run.
                                               OnWritten(result);
                                             }));
                            }));
  // Never inside the call.
  EXPECT_TRUE(steps.empty());
  Drain();
  EXPECT_EQ(steps, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(received_, first + second);
}

}  // namespace
}  // namespace ipc
