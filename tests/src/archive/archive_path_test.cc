#include "src/archive/archive_path.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"

namespace archive {
namespace {

class SplitArchivePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    root_ = temp_dir_.GetPath();
    // root/app.pelk is a file; root/folder.pelk a directory that holds another archive; root/plain nothing special.
    ASSERT_TRUE(base::WriteFile(root_.Append("app.pelk"), "x"));
    ASSERT_TRUE(base::CreateDirectory(root_.Append("folder.pelk")));
    ASSERT_TRUE(base::WriteFile(root_.Append("folder.pelk/inner.pelk"), "x"));
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath root_;
};

TEST_F(SplitArchivePathTest, SplitsAtTheNearestArchiveThatIsNotADirectory) {
  const struct {
    const char* path;  // below the test's folder
    bool allow_archive_itself;
    bool splits;
    const char* archive;
    const char* inner;
  } cases[] = {
      {"app.pelk/a/b.js", false, true, "app.pelk", "a/b.js"},
      {"app.pelk/a", true, true, "app.pelk", "a"},
      {"app.pelk", false, false, "", ""},  // the archive itself only when allowed
      {"app.pelk", true, true, "app.pelk", ""},
      {"app.pelk/", false, false, "", ""},                         // the same path with a trailing separator
      {"app.pelk/x.pelk/y", false, true, "app.pelk/x.pelk", "y"},  // the nearest one, even inside an archive
      {"folder.pelk/inner.pelk/a.txt", false, true, "folder.pelk/inner.pelk", "a.txt"},
      {"folder.pelk/a.txt", false, false, "", ""},  // a directory with the extension is no archive
      {"plain/a.txt", false, false, "", ""},
      {"app.pelk/../app.pelk/z", false, true, "app.pelk/../app.pelk", "z"},  // ".." taken as it stands
      {"app.pelk/a/../b", false, true, "app.pelk", "a/../b"},
      {"app.PELK/a", false, false, "", ""},  // Linux names keep their case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    base::FilePath archive_path;
    base::FilePath inner_path;
    ASSERT_EQ(c.splits, SplitArchivePath(root_.Append(c.path), &archive_path, &inner_path, c.allow_archive_itself));
    if (!c.splits) continue;
    EXPECT_EQ(root_.Append(c.archive), archive_path);
    EXPECT_EQ(base::FilePath(c.inner), inner_path);
  }

  // Relative paths split the same way; a path with no archive above it does not.
  base::FilePath archive_path;
  base::FilePath inner_path;
  ASSERT_TRUE(SplitArchivePath(base::FilePath("resources/app.pelk/main.js"), &archive_path, &inner_path, false));
  EXPECT_EQ(base::FilePath("resources/app.pelk"), archive_path);
  EXPECT_EQ(base::FilePath("main.js"), inner_path);
  EXPECT_FALSE(SplitArchivePath(base::FilePath("/"), &archive_path, &inner_path, true));
  EXPECT_FALSE(SplitArchivePath(base::FilePath(""), &archive_path, &inner_path, true));
}

TEST_F(SplitArchivePathTest, WhetherAPathIsADirectoryIsAskedOnceAndRemembered) {
  const base::FilePath later = root_.Append("later.pelk");
  base::FilePath archive_path;
  base::FilePath inner_path;
  // Not there yet, so not a directory: the path splits there.
  ASSERT_TRUE(SplitArchivePath(later.Append("x"), &archive_path, &inner_path, false));
  EXPECT_EQ(later, archive_path);

  ASSERT_TRUE(base::CreateDirectory(later));
  ASSERT_TRUE(SplitArchivePath(later.Append("x"), &archive_path, &inner_path, false));
  EXPECT_EQ(later, archive_path);

  // And the other way round: a directory stays one after it is gone.
  ASSERT_TRUE(SplitArchivePath(root_.Append("folder.pelk/a"), &archive_path, &inner_path, false) == false);
  ASSERT_TRUE(base::DeletePathRecursively(root_.Append("folder.pelk")));
  EXPECT_FALSE(SplitArchivePath(root_.Append("folder.pelk/a"), &archive_path, &inner_path, false));
}

}  // namespace
}  // namespace archive
