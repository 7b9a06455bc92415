/*
 * Checks the file helpers on a real temporary directory, above all that an atomic write leaves
 * either the old file or the complete new one. Tests prepare files, links, locks or limits, call a
 * helper, then compare contents, permission bits and the directory listing. The listing matters
 * because a forgotten temporary file would not show in the target's contents. ScopedTempDir
 * removes the directory after a test.
 */
#include "engine/base/files/file_util.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/files/scoped_temp_dir.h"
#include "tests/support/list_directory.h"
#include "tests/support/scoped_file_size_limit.h"

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testing_support::ListDirectory;

// Keeps the permission bits with set-id and sticky, and drops the file type. A failed stat gives
// 0, which matches none of the modes expected below.
mode_t ModeOf(const FilePath& path) {
  struct stat info;
  return stat(path.value().c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class FileUtilTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_dir_.CreateUniqueTempDir()); }
  const FilePath& dir() const { return temp_dir_.GetPath(); }

  ScopedTempDir temp_dir_;
};

TEST_F(FileUtilTest, WriteFileAtomicallyReplacesTheWholeFileAndLeavesNoTemporary) {
  const FilePath file = dir().Append("prefs.json");
  ASSERT_TRUE(WriteFile(file, "a much longer old content that must not survive in part"));
  // Differs from the 0600 that a new file gets, so the check below proves that the old mode was
  // carried over.
  ASSERT_EQ(0, chmod(file.value().c_str(), 0640));

  ASSERT_TRUE(WriteFileAtomically(file, "new"));

  std::string contents;
  ASSERT_TRUE(ReadFileToString(file, &contents));
  EXPECT_EQ("new", contents);
  EXPECT_THAT(ListDirectory(dir()), ElementsAre("prefs.json"));
  EXPECT_EQ(0640u, ModeOf(file));
}

// Temporaries are named after their target: a dot, the file name, a dot and six characters. The
// lock tells a dead writer's file from one in use.
TEST_F(FileUtilTest, WritersKilledMidWriteLeaveTemporariesThatTheNextWriteRemoves) {
  const FilePath file = dir().Append("prefs.json");
  // Left by writers that were killed: nobody holds their lock.
  for (const char* stale : {".prefs.json.a1B2c3", ".prefs.json.zzzzzz"})
    ASSERT_TRUE(WriteFile(dir().Append(stale), "x"));
  // A writer still at work holds the lock on its file.
  const FilePath busy = dir().Append(".prefs.json.Busy01");
  ASSERT_TRUE(WriteFile(busy, "x"));
  const int busy_fd = open(busy.value().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy_fd, 0);
  // The lock belongs to this open file, so the clean-up, which opens the file anew, is refused
  // even within the same process.
  ASSERT_EQ(0, flock(busy_fd, LOCK_EX));
  // Names that are not this file's temporaries.
  for (const char* other : {".prefs.json.abc12", ".prefs.json.abc1234", ".other.json.a1B2c3", "prefs.json.a1B2c3"}) {
    // These must survive: five or seven characters instead of six, another target's name, and a
    // name without the leading dot.
    ASSERT_TRUE(WriteFile(dir().Append(other), "x"));
  }

  ASSERT_TRUE(WriteFileAtomically(file, "new"));
  // Just the two stale files are gone; the locked one and the four lookalikes remain beside the
  // new target.
  EXPECT_THAT(ListDirectory(dir()),
              ::testing::UnorderedElementsAre(".other.json.a1B2c3", ".prefs.json.Busy01", ".prefs.json.abc12",
                                              ".prefs.json.abc1234", "prefs.json", "prefs.json.a1B2c3"));

  // Once its writer is gone, the next clean-up takes it too.
  close(busy_fd);
  // Closing the descriptor released the lock, so the file is now stale too. This call cleans up
  // without writing the target.
  DeleteStaleAtomicWriteFiles(file);
  EXPECT_FALSE(PathExists(busy));
  EXPECT_TRUE(PathExists(file));
}

TEST_F(FileUtilTest, WriteFileAtomicallyCreatesAPrivateFile) {
  const FilePath file = dir().Append("new.json");
  // Empty data still has to produce a file.
  ASSERT_TRUE(WriteFileAtomically(file, ""));
  EXPECT_TRUE(PathExists(file));
  EXPECT_EQ(0600u, ModeOf(file));
}

TEST_F(FileUtilTest, WriteFileAtomicallyIntoAMissingDirectoryFailsCleanly) {
  const FilePath missing = dir().Append("missing");
  // The parent directory is not created on the way, and the failure leaves nothing behind.
  EXPECT_FALSE(WriteFileAtomically(missing.Append("prefs.json"), "data"));
  EXPECT_FALSE(PathExists(missing));
  EXPECT_THAT(ListDirectory(dir()), IsEmpty());
}

using testing_support::ScopedFileSizeLimit;

TEST_F(FileUtilTest, AWriteThatStopsPartWayIsNeverSuccess) {
  const FilePath file = dir().Append("state");
  ASSERT_TRUE(WriteFile(file, "old"));
  const std::string big(64 * 1024, 'x');
  {
    // Files may grow to 1024 bytes here while the data has 65536, so writing starts but cannot
    // finish.
    ScopedFileSizeLimit limit(1024);
    EXPECT_FALSE(WriteFileAtomically(file, big));
    EXPECT_FALSE(WriteFile(dir().Append("plain"), big));
  }
  std::string contents;
  ASSERT_TRUE(ReadFileToString(file, &contents));
  EXPECT_EQ("old", contents);
  // The atomic write removed its temporary and kept "old". WriteFile writes straight into its
  // target, so "plain" remains after the failure.
  EXPECT_THAT(ListDirectory(dir()), testing::UnorderedElementsAre("state", "plain"));
}

TEST_F(FileUtilTest, ReadFileToStringWithMaxSize) {
  const FilePath file = dir().Append("five");
  ASSERT_TRUE(WriteFile(file, "12345"));
  std::string contents;
  // A file of exactly the maximum size is accepted.
  EXPECT_TRUE(ReadFileToStringWithMaxSize(file, &contents, 5));
  EXPECT_EQ("12345", contents);
  // Over the limit the call fails but still hands out the first 3 bytes, so callers must check the
  // result and not the string.
  EXPECT_FALSE(ReadFileToStringWithMaxSize(file, &contents, 3));
  EXPECT_EQ("123", contents);
  EXPECT_FALSE(ReadFileToString(dir().Append("absent"), &contents));
  // A file that cannot be opened clears the string, so the "123" from before does not linger.
  EXPECT_EQ("", contents);
  // A null string is allowed, for asking whether the file can be read.
  EXPECT_TRUE(ReadFileToString(file, nullptr));
}

// Files under /proc report a size of 0, so the reader has to go on until the end of the data and
// not trust the reported length.
TEST(FileUtilProcTest, ReadsFilesThatReportNoLength) {
  std::string contents;
  ASSERT_TRUE(ReadFileToString(FilePath("/proc/self/status"), &contents));
  EXPECT_NE(std::string::npos, contents.find("Pid:"));
}

TEST_F(FileUtilTest, CreateDirectoryMakesParentsAndAcceptsExisting) {
  const FilePath deep = dir().Append("a/b/c");
  EXPECT_TRUE(CreateDirectory(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  // An existing directory counts as success, with or without a trailing slash; an existing file,
  // at the end of the path or within it, does not.
  EXPECT_TRUE(CreateDirectory(deep));
  EXPECT_TRUE(CreateDirectory(FilePath(deep.value() + "/")));

  const FilePath file = dir().Append("file");
  ASSERT_TRUE(WriteFile(file, "x"));
  EXPECT_FALSE(CreateDirectory(file));
  EXPECT_FALSE(CreateDirectory(file.Append("below")));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_TRUE(PathExists(file));
}

TEST_F(FileUtilTest, DeleteFileAndDeletePathRecursively) {
  // Deleting what is not there succeeds, and so does the second recursive deletion below.
  EXPECT_TRUE(DeleteFile(dir().Append("never-existed")));

  const FilePath outside = dir().Append("outside");
  ASSERT_TRUE(WriteFile(outside, "keep me"));
  const FilePath tree = dir().Append("tree");
  ASSERT_TRUE(CreateDirectory(tree.Append("x/y")));
  ASSERT_TRUE(WriteFile(tree.Append("x/y/file"), "data"));
  ASSERT_EQ(0, symlink(outside.value().c_str(), tree.Append("link").value().c_str()));
  // Points back at a directory above the tree. Following it would delete `outside` and the rest of
  // the test's directory.
  ASSERT_EQ(0, symlink(dir().value().c_str(), tree.Append("x/dirlink").value().c_str()));

  EXPECT_FALSE(DeleteFile(tree));  // not empty
  EXPECT_TRUE(DeletePathRecursively(tree));
  EXPECT_FALSE(PathExists(tree));
  EXPECT_TRUE(PathExists(outside));  // links were removed, not followed
  EXPECT_TRUE(DeletePathRecursively(tree));
}

TEST_F(FileUtilTest, MoveAndCopyReplaceTheTarget) {
  const FilePath a = dir().Append("a"), b = dir().Append("b"), c = dir().Append("c");
  ASSERT_TRUE(WriteFile(a, "first"));
  // Longer than "first" (14 bytes against 5), so a copy that did not truncate would leave a
  // visible tail.
  ASSERT_TRUE(WriteFile(b, "second, longer"));
  ASSERT_EQ(0, chmod(a.value().c_str(), 0751));

  ASSERT_TRUE(CopyFile(a, b));
  std::string contents;
  ASSERT_TRUE(ReadFileToString(b, &contents));
  EXPECT_EQ("first", contents);
  // The copy brings its source's mode along, replacing the one `b` had.
  EXPECT_EQ(0751u, ModeOf(b));

  ASSERT_TRUE(Move(b, c));
  EXPECT_FALSE(PathExists(b));
  ASSERT_TRUE(ReadFileToString(c, &contents));
  EXPECT_EQ("first", contents);
  EXPECT_FALSE(Move(dir().Append("absent"), c));
  EXPECT_FALSE(CopyFile(dir().Append("absent"), c));

  int64_t size = 0;
  ASSERT_TRUE(GetFileSize(c, &size));
  // Still the 5 bytes of "first": the failed move and the failed copy did not touch the existing
  // target.
  EXPECT_EQ(5, size);
}

TEST_F(FileUtilTest, TemporaryFilesAndDirectoriesAreUnique) {
  std::set<FilePath> seen;
  for (int i = 0; i < 4; ++i) {
    FilePath file, subdir;
    ASSERT_TRUE(CreateTemporaryFileInDir(dir(), &file));
    ASSERT_TRUE(CreateTemporaryDirInDir(dir(), "sub.", &subdir));
    EXPECT_EQ(dir(), file.DirName());
    EXPECT_TRUE(PathExists(file));
    EXPECT_TRUE(DirectoryExists(subdir));
    EXPECT_EQ(0600u, ModeOf(file));
    // insert reports false for a path seen before, so a repeated name fails here. Files and
    // directories share one set.
    EXPECT_TRUE(seen.insert(file).second);
    EXPECT_TRUE(seen.insert(subdir).second);
  }
}

TEST_F(FileUtilTest, TempDirFollowsTmpdir) {
  const char* saved = getenv("TMPDIR");
  // Copied at once, because setenv may invalidate the pointer that getenv returned. The checks up
  // to the restore are EXPECTs, so a failure cannot return early and leave TMPDIR changed for
  // later tests.
  const std::string saved_value = saved ? saved : "";
  setenv("TMPDIR", dir().value().c_str(), 1);
  FilePath temp, file;
  EXPECT_TRUE(GetTempDir(&temp));
  EXPECT_EQ(dir(), temp);
  EXPECT_TRUE(CreateTemporaryFile(&file));
  EXPECT_TRUE(dir().IsParent(file));
  // An empty variable counts as unset and falls back to /tmp.
  setenv("TMPDIR", "", 1);
  EXPECT_TRUE(GetTempDir(&temp));
  EXPECT_EQ(FilePath("/tmp"), temp);
  if (saved) {
    setenv("TMPDIR", saved_value.c_str(), 1);
  } else {
    // A variable that was absent is removed again, since setting it to "" would leave it present.
    unsetenv("TMPDIR");
  }
}

TEST_F(FileUtilTest, MakeAbsoluteFilePathResolvesExistingPathsOnly) {
  const FilePath real_dir = MakeAbsoluteFilePath(dir());  // the temporary directory may sit behind a link
  ASSERT_TRUE(CreateDirectory(dir().Append("sub")));
  ASSERT_TRUE(WriteFile(dir().Append("file"), ""));
  ASSERT_EQ(0, symlink("sub", dir().Append("link").value().c_str()));

  // Dots and links are resolved on disk: "sub/./../file" becomes "file", and "link" becomes "sub".
  // A path that does not exist gives an empty result.
  EXPECT_EQ(real_dir.Append("file"), MakeAbsoluteFilePath(dir().Append("sub/./../file")));
  EXPECT_EQ(real_dir.Append("sub"), MakeAbsoluteFilePath(dir().Append("link")));
  EXPECT_TRUE(MakeAbsoluteFilePath(dir().Append("absent")).empty());
  EXPECT_TRUE(MakeAbsoluteFilePath(FilePath()).empty());

  FilePath current;
  ASSERT_TRUE(GetCurrentDirectory(&current));
  EXPECT_TRUE(current.IsAbsolute());
  EXPECT_EQ(MakeAbsoluteFilePath(FilePath(".")), current);
}

TEST(ScopedTempDirTest, DeletesItsTreeWhenDestroyed) {
  FilePath path;
  {
    ScopedTempDir temp_dir;
    ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
    // Refused while a directory is held; accepting it would lose track of the first one.
    EXPECT_FALSE(temp_dir.CreateUniqueTempDir());
    path = temp_dir.GetPath();
    ASSERT_TRUE(CreateDirectory(path.Append("inner")));
    ASSERT_TRUE(WriteFile(path.Append("inner/file"), "x"));
  }
  EXPECT_FALSE(PathExists(path));

  ScopedTempDir early;
  ASSERT_TRUE(early.CreateUniqueTempDir());
  const FilePath early_path = early.GetPath();
  // Deleting early also empties the object, so IsValid turns false before its scope ends.
  EXPECT_TRUE(early.Delete());
  EXPECT_FALSE(early.IsValid());
  EXPECT_FALSE(PathExists(early_path));
}

}  // namespace
}  // namespace base
