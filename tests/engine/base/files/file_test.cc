/*
 * Exercises File against real files: opening modes, typed errors, reads and writes at an offset or
 * at the current position, and ownership of the descriptor. The fixture makes a fresh directory
 * and names a file in it without creating it, so a test decides whether the file exists
 * beforehand. Results are checked through File and then by reading the contents back separately.
 */
#include "engine/base/files/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"

namespace base {
namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    path_ = temp_dir_.GetPath().Append("file");
  }

  // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  std::string Contents() const {
    std::string contents;
    EXPECT_TRUE(ReadFileToString(path_, &contents));
    return contents;
  }

  ScopedTempDir temp_dir_;
  FilePath path_;
};

TEST_F(FileTest, ShortReadAtTheEndIsVisible) {
  ASSERT_TRUE(WriteFile(path_, "hello"));
  File file(path_, File::FLAG_OPEN | File::FLAG_READ);
  ASSERT_TRUE(file.IsValid());
  char buffer[10] = {};
  // Five bytes less an offset of 3 leave 2, so a short count marks the end of the file.
  EXPECT_EQ(2, file.Read(3, buffer, sizeof(buffer)));
  EXPECT_EQ("lo", std::string(buffer, 2));
  // Reading at the end or far past it gives 0, which is no error; the negative offset further down
  // gives -1.
  EXPECT_EQ(0, file.Read(5, buffer, sizeof(buffer)));
  EXPECT_EQ(0, file.Read(100, buffer, sizeof(buffer)));
  EXPECT_EQ(5, file.Read(0, buffer, 5));

  // Reads at an offset leave the current position at 0, so this one gets "hell" and the next gets
  // the remaining "o".
  EXPECT_EQ(4, file.ReadAtCurrentPos(buffer, 4));
  EXPECT_EQ(1, file.ReadAtCurrentPos(buffer, 4));
  EXPECT_EQ('o', buffer[0]);
  EXPECT_EQ(0, file.ReadAtCurrentPos(buffer, 4));
  EXPECT_EQ(-1, file.Read(-1, buffer, 1));
}

TEST_F(FileTest, OpenErrorsAreTyped) {
  File missing(path_, File::FLAG_OPEN | File::FLAG_READ);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(File::FILE_ERROR_NOT_FOUND, missing.error_details());
  EXPECT_EQ("FILE_ERROR_NOT_FOUND", File::ErrorToString(missing.error_details()));

  ASSERT_TRUE(WriteFile(path_, "x"));
  File exclusive(path_, File::FLAG_CREATE | File::FLAG_WRITE);
  EXPECT_EQ(File::FILE_ERROR_EXISTS, exclusive.error_details());

  // A POSIX open for reading succeeds on a directory, so File has to detect this case itself.
  File directory(temp_dir_.GetPath(), File::FLAG_OPEN | File::FLAG_READ);
  EXPECT_FALSE(directory.IsValid());
  EXPECT_EQ(File::FILE_ERROR_NOT_A_FILE, directory.error_details());

  // A regular file in the middle of the path is reported differently from a missing one.
  File below_a_file(path_.Append("child"), File::FLAG_OPEN | File::FLAG_READ);
  EXPECT_EQ(File::FILE_ERROR_NOT_A_DIRECTORY, below_a_file.error_details());
  EXPECT_EQ("FILE_ERROR_ACCESS_DENIED", File::ErrorToString(File::FILE_ERROR_ACCESS_DENIED));
}

// The blocks run in order on one path, and closing the file between them lets the next mode meet
// what the last one left.
TEST_F(FileTest, CreationModes) {
  {
    File file(path_, File::FLAG_OPEN_ALWAYS | File::FLAG_WRITE);
    ASSERT_TRUE(file.IsValid());
    EXPECT_TRUE(file.created());
    EXPECT_EQ(6, file.WriteAtCurrentPos("abcdef", 6));
  }
  {
    File file(path_, File::FLAG_OPEN_ALWAYS | File::FLAG_WRITE);
    EXPECT_FALSE(file.created());
    EXPECT_EQ(6, file.GetLength());
  }
  {
    File file(path_, File::FLAG_CREATE_ALWAYS | File::FLAG_WRITE);
    ASSERT_TRUE(file.IsValid());
    // created() tells whether the file is new, not whether it was emptied: the six old bytes are
    // gone, yet it is false.
    EXPECT_FALSE(file.created());
    EXPECT_EQ(0, file.GetLength());
    EXPECT_EQ(2, file.Write(0, "zz", 2));
  }
  EXPECT_EQ("zz", Contents());
  {
    File file(path_, File::FLAG_OPEN_TRUNCATED | File::FLAG_WRITE);
    ASSERT_TRUE(file.IsValid());
    EXPECT_EQ(0, file.GetLength());
  }
  File fresh(temp_dir_.GetPath().Append("fresh"), File::FLAG_CREATE_ALWAYS | File::FLAG_WRITE);
  EXPECT_TRUE(fresh.created());
}

TEST_F(FileTest, AppendWritesAlwaysGoToTheEnd) {
  ASSERT_TRUE(WriteFile(path_, "start"));
  // FLAG_APPEND is enough to write, without FLAG_WRITE.
  File file(path_, File::FLAG_OPEN | File::FLAG_APPEND);
  ASSERT_TRUE(file.IsValid());
  // The offset 0 is ignored: "+" lands after "start", not over its first letter.
  EXPECT_EQ(1, file.Write(0, "+", 1));
  EXPECT_EQ(3, file.WriteAtCurrentPos("end", 3));
  EXPECT_EQ("start+end", Contents());
}

TEST_F(FileTest, LengthFlushAndPositions) {
  File file(path_, File::FLAG_CREATE | File::FLAG_READ | File::FLAG_WRITE);
  ASSERT_TRUE(file.IsValid());
  // The offset 10 plus 3 bytes gives the length 13 below.
  EXPECT_EQ(3, file.Write(10, "end", 3));  // writing past the end fills the gap with zeros
  EXPECT_EQ(13, file.GetLength());
  // The cut falls inside the gap, so "end" is lost and four zero bytes remain. The refused
  // negative length changes nothing.
  EXPECT_TRUE(file.SetLength(4));
  EXPECT_EQ(4, file.GetLength());
  EXPECT_FALSE(file.SetLength(-1));
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(std::string(4, '\0'), Contents());
}

TEST_F(FileTest, DuplicateSharesTheOffsetAndOutlivesTheOriginal) {
  File file(path_, File::FLAG_CREATE | File::FLAG_WRITE);
  ASSERT_TRUE(file.IsValid());
  // A new descriptor on the same open file, so the position is shared: after "abc" both stand at
  // 3, and "def" goes behind it even though the original is closed.
  File duplicate = file.Duplicate();
  ASSERT_TRUE(duplicate.IsValid());
  EXPECT_NE(file.GetPlatformFile(), duplicate.GetPlatformFile());
  EXPECT_EQ(3, file.WriteAtCurrentPos("abc", 3));
  file.Close();
  EXPECT_FALSE(file.IsValid());
  EXPECT_EQ(3, duplicate.WriteAtCurrentPos("def", 3));
  EXPECT_EQ("abcdef", Contents());
  EXPECT_FALSE(File().Duplicate().IsValid());
}

TEST_F(FileTest, TakePlatformFileHandsOverOwnership) {
  ASSERT_TRUE(WriteFile(path_, "data"));
  File file(path_, File::FLAG_OPEN | File::FLAG_READ);
  // From here the descriptor belongs to the test, until `adopted` takes it over and closes it in
  // the end.
  const int fd = file.TakePlatformFile();
  EXPECT_FALSE(file.IsValid());
  ASSERT_GE(fd, 0);
  // Files are opened close-on-exec, so a program started by this process does not inherit them.
  EXPECT_EQ(FD_CLOEXEC, fcntl(fd, F_GETFD) & FD_CLOEXEC);
  char buffer[4];
  EXPECT_EQ(4, pread(fd, buffer, 4, 0));  // still open after the File is gone
  File adopted(fd);
  EXPECT_TRUE(adopted.IsValid());
  EXPECT_EQ(4, adopted.GetLength());
  File moved = std::move(adopted);
  EXPECT_FALSE(adopted.IsValid());
  // Moving passes on the same descriptor and makes no duplicate.
  EXPECT_EQ(fd, moved.GetPlatformFile());
}

}  // namespace
}  // namespace base
