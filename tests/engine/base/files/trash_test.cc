/*
 * Runs MoveToTrash on real directories and checks both halves of a trashed item: the moved item
 * under files/ and its .trashinfo record under info/. The fixture points XDG_DATA_HOME into a
 * fresh temporary directory, so items from that file system land in a trash the test owns. The
 * mount test is the exception: it uses the trash on /dev/shm and removes its items at the end.
 */
#include "engine/base/files/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "tests/support/scoped_environment_variable.h"

namespace base {
namespace {

class TrashTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    // Resolved first because the expected Path= lines are built from this value and compared as
    // text.
    root_ = MakeAbsoluteFilePath(dir_.GetPath());
    // Must be set before the first MoveToTrash call, which finds the home trash through it. The
    // optional delays construction until root_ is known.
    data_home_.emplace("XDG_DATA_HOME", root_.Append("data").value());
    trash_ = root_.Append("data/Trash");
  }

  std::string Info(const std::string& name) {
    std::string contents;
    // A failed read is reported with the item's name and yields an empty string, so the caller's
    // own checks go on to fail instead of crashing.
    EXPECT_TRUE(ReadFileToString(trash_.Append("info").Append(name + ".trashinfo"), &contents)) << name;
    return contents;
  }

  ScopedTempDir dir_;
  FilePath root_;
  FilePath trash_;
  // Declared last, so it is destroyed first, while the directory it points into still has its
  // owner.
  std::optional<testing_support::ScopedEnvironmentVariable> data_home_;
};

TEST_F(TrashTest, ItemsLandInTheHomeTrashUnderUniqueNamesWithTheirOldPaths) {
  ASSERT_TRUE(CreateDirectory(root_.Append("one")));
  ASSERT_TRUE(CreateDirectory(root_.Append("two words")));
  ASSERT_TRUE(WriteFile(root_.Append("one/a.txt"), "first"));
  ASSERT_TRUE(WriteFile(root_.Append("two words/a.txt"), "second"));
  std::string error;
  ASSERT_TRUE(MoveToTrash(root_.Append("one/a.txt"), &error)) << error;
  ASSERT_TRUE(MoveToTrash(root_.Append("two words/a.txt"), &error)) << error;

  std::string contents;
  ASSERT_TRUE(ReadFileToString(trash_.Append("files/a.txt"), &contents));
  EXPECT_EQ(contents, "first");
  // Both items are called a.txt, so the second one gets a number, placed before the extension so
  // that the file type stays recognizable.
  ASSERT_TRUE(ReadFileToString(trash_.Append("files/a.2.txt"), &contents));
  EXPECT_EQ(contents, "second");
  EXPECT_FALSE(PathExists(root_.Append("one/a.txt")));

  const std::string first = Info("a.txt");
  // rfind with position 0 can only match at the start, which makes this a prefix test.
  EXPECT_EQ(first.rfind("[Trash Info]\nPath=" + root_.value() + "/one/a.txt\nDeletionDate=", 0), 0u) << first;
  // The space in "two words" is percent-encoded in the record, while the slashes stay as they are.
  EXPECT_NE(Info("a.2.txt").find("Path=" + root_.value() + "/two%20words/a.txt\n"), std::string::npos);
  // The date is only a template of the right length: since the prefix is already checked, equal
  // sizes mean that a value of 19 characters and one newline follow it, and nothing else.
  EXPECT_EQ(first.size(), std::string("[Trash Info]\nPath=\nDeletionDate=2026-01-01T00:00:00\n").size() +
                              (root_.value() + "/one/a.txt").size());
  struct stat info;
  ASSERT_EQ(stat(trash_.value().c_str(), &info), 0);
  // The mask drops the file type bits. Only the owner may enter the trash directory.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TrashTest, AFolderMovesWhole) {
  ASSERT_TRUE(CreateDirectory(root_.Append("folder/inner")));
  ASSERT_TRUE(WriteFile(root_.Append("folder/inner/deep.txt"), "deep"));
  std::string error;
  ASSERT_TRUE(MoveToTrash(root_.Append("folder"), &error)) << error;
  // The folder is moved as one item with one record, so its contents keep their layout below
  // files/folder.
  EXPECT_TRUE(PathExists(trash_.Append("files/folder/inner/deep.txt")));
  EXPECT_FALSE(PathExists(root_.Append("folder")));
  EXPECT_NE(Info("folder").find("Path=" + root_.value() + "/folder\n"), std::string::npos);
}

TEST_F(TrashTest, WhatCannotBeTrashedStaysAndSaysWhy) {
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {root_.Append("missing.txt").value(), "The path does not exist: " + root_.Append("missing.txt").value()},
      {root_.Append("no/such/folder/x").value(),
       "The path does not exist: " + root_.Append("no/such/folder/x").value()},
      {"", "The path does not exist: "},
      {"/", "The path does not exist: /"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(MoveToTrash(FilePath(c.path), &error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
  // A refused item must not leave a record behind that describes a file the trash does not hold.
  EXPECT_FALSE(PathExists(trash_.Append("info/missing.txt.trashinfo")));
}

TEST_F(TrashTest, AnItemOnAnotherFileSystemGoesToThatMountsOwnTrash) {
  // /dev/shm is a file system of its own on most machines; the test needs one beside the temporary folder.
  struct stat shm, temp;
  // Differing st_dev values are what tells two file systems apart. Without a second, writable one
  // the case cannot arise, so the test is skipped.
  if (stat("/dev/shm", &shm) != 0 || stat(root_.value().c_str(), &temp) != 0 || shm.st_dev == temp.st_dev ||
      access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system";
  }
  const FilePath mount_trash("/dev/shm/.Trash-" + std::to_string(getuid()));
  // Must be read before MoveToTrash, which may create this directory. It decides at the end
  // whether the whole directory may be deleted.
  const bool existed = PathExists(mount_trash);
  FilePath elsewhere;
  ASSERT_TRUE(CreateTemporaryDirInDir(FilePath("/dev/shm"), "trash_test", &elsewhere));
  const FilePath item = elsewhere.Append("b.txt");
  ASSERT_TRUE(WriteFile(item, "b"));
  std::string error;
  ASSERT_TRUE(MoveToTrash(item, &error)) << error;
  EXPECT_FALSE(PathExists(item));
  std::string contents;
  // Relies on the name b.txt being free in this trash, since a taken name would get a number as in
  // the first test.
  ASSERT_TRUE(ReadFileToString(mount_trash.Append("info/b.txt.trashinfo"), &contents));
  // Relative to the mount's top directory.
  EXPECT_NE(contents.find("Path=" + elsewhere.value().substr(std::string("/dev/shm/").size()) + "/b.txt\n"),
            std::string::npos)
      << contents;
  EXPECT_FALSE(PathExists(trash_.Append("files/b.txt")));
  // Removes only this test's record and file, because the directory may hold items the user
  // trashed earlier.
  DeleteFile(mount_trash.Append("info/b.txt.trashinfo"));
  DeleteFile(mount_trash.Append("files/b.txt"));
  DeletePathRecursively(elsewhere);
  if (!existed) DeletePathRecursively(mount_trash);
}

}  // namespace
}  // namespace base
