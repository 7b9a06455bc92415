/*
 * Runs WriteHeapSnapshot against real files in a temporary directory, and then exercises on its
 * own the HeapSnapshotFileStream that receives V8's chunks. Success is judged by reading the file
 * back and parsing it as JSON, failure by the return value. Either way the heap profiler's
 * snapshot count must end where it began, because V8 keeps a snapshot in memory until it is
 * deleted.
 */
#include "src/runtime/heap_snapshot_writer.h"

#include <gtest/gtest.h>
#include <v8-profiler.h>

#include <optional>
#include <string>

#include "engine/base/files/file.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/values.h"
#include "tests/support/node_test_fixture.h"

namespace runtime {
namespace {

class HeapSnapshotWriterTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so this one has to look
    // for it before going on.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
  }

  base::FilePath PathInTempDir(const char* name) const { return temp_dir_.GetPath().Append(name); }
  int SnapshotCount() { return isolate()->GetHeapProfiler()->GetSnapshotCount(); }

 private:
  base::ScopedTempDir temp_dir_;
};

TEST_F(HeapSnapshotWriterTest, WritesTheWholeSnapshotAsJsonAndLetsItGo) {
  base::FilePath path = PathInTempDir("heap.heapsnapshot");
  base::File file(path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
  int snapshots_before = SnapshotCount();
  ASSERT_TRUE(WriteHeapSnapshot(isolate(), &file));
  EXPECT_EQ(SnapshotCount(), snapshots_before);
  file.Close();

  std::string text;
  ASSERT_TRUE(base::ReadFileToString(path, &text));
  // Far more than one chunk, every one of them appended in order.
  EXPECT_GT(text.size(), 4u * HeapSnapshotFileStream::kChunkSize);
  std::optional<base::Value> snapshot = base::JSONReader::Read(text);
  ASSERT_TRUE(snapshot && snapshot->is_dict());
  const base::Value::Dict& root = snapshot->GetDict();
  ASSERT_TRUE(root.FindDict("snapshot"));
  EXPECT_TRUE(root.FindDict("snapshot")->FindDict("meta"));
  for (const char* key : {"nodes", "edges", "strings"}) {
    ASSERT_TRUE(root.FindList(key)) << key;
    EXPECT_FALSE(root.FindList(key)->empty()) << key;
  }
}

TEST_F(HeapSnapshotWriterTest, AFileThatIsNotOpenGivesFalseWithoutASnapshot) {
  // The parent directory does not exist, so the file cannot be created and stays invalid.
  base::File file(PathInTempDir("missing/heap.heapsnapshot"), base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
  ASSERT_FALSE(file.IsValid());
  // Starts from zero, so that the count after the call shows that no snapshot was left behind.
  isolate()->GetHeapProfiler()->DeleteAllHeapSnapshots();
  EXPECT_FALSE(WriteHeapSnapshot(isolate(), &file));
  EXPECT_EQ(SnapshotCount(), 0);
  EXPECT_FALSE(base::PathExists(PathInTempDir("missing")));
}

TEST_F(HeapSnapshotWriterTest, AFailedWriteLeavesTheSnapshotIncomplete) {
  base::FilePath path = PathInTempDir("read-only");
  ASSERT_TRUE(base::WriteFile(path, ""));
  // Open, but every write fails.
  base::File file(path, base::File::FLAG_OPEN | base::File::FLAG_READ);
  // The file is valid, so the false result below has to come from the writes and not from the file
  // failing to open.
  ASSERT_TRUE(file.IsValid());
  int snapshots_before = SnapshotCount();
  EXPECT_FALSE(WriteHeapSnapshot(isolate(), &file));
  EXPECT_EQ(SnapshotCount(), snapshots_before);
}

TEST_F(HeapSnapshotWriterTest, StreamAppendsEachChunkAtTheFilesPosition) {
  base::FilePath path = PathInTempDir("chunks");
  base::File file(path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
  // Moves the position to 5; the stream must carry on from there instead of starting at offset 0.
  ASSERT_EQ(file.WriteAtCurrentPos("head:", 5), 5);
  HeapSnapshotFileStream stream(&file);
  EXPECT_EQ(stream.GetChunkSize(), 65536);

  std::string first = "abc";
  // Ten characters more than kChunkSize: the size passed with the call decides how much is
  // written, not the advertised chunk size.
  std::string large(HeapSnapshotFileStream::kChunkSize + 10, 'x');
  EXPECT_EQ(stream.WriteAsciiChunk(first.data(), 3), v8::OutputStream::kContinue);
  // A negative size writes nothing and does not stop the stream.
  EXPECT_EQ(stream.WriteAsciiChunk(first.data(), -4), v8::OutputStream::kContinue);
  EXPECT_EQ(stream.WriteAsciiChunk(large.data(), static_cast<int>(large.size())), v8::OutputStream::kContinue);
  EXPECT_FALSE(stream.is_complete());
  stream.EndOfStream();
  EXPECT_TRUE(stream.is_complete());
  file.Close();

  std::string text;
  ASSERT_TRUE(base::ReadFileToString(path, &text));
  // 5 + 3 + kChunkSize + 10 characters, with no gap and nothing from the call of size -4.
  EXPECT_EQ(text, "head:abc" + large);

  base::File read_only(path, base::File::FLAG_OPEN | base::File::FLAG_READ);
  HeapSnapshotFileStream failing(&read_only);
  // On kAbort V8 stops serializing and does not call EndOfStream, which is how a failed write
  // leaves a stream incomplete.
  EXPECT_EQ(failing.WriteAsciiChunk(first.data(), 3), v8::OutputStream::kAbort);
}

}  // namespace
}  // namespace runtime
