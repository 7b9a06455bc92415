/*
 * Checks how a file name becomes a MIME type, the type a list of icon names, and that list a theme
 * icon's path at one pixel size. The fixture writes a small data folder and points XDG_DATA_DIRS
 * at it, so the expected answers follow from the entries written here. Theme icons are not part of
 * the common setup: a test that needs them adds them before it searches.
 */
#include "src/browser/app/file_icon_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "tests/support/scoped_environment_variable.h"

namespace browser {
namespace {

// A data folder with a small MIME database and one theme, named by XDG_DATA_DIRS.
class FileIconLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    const base::FilePath mime = dir_.GetPath().Append("mime");
    ASSERT_TRUE(base::CreateDirectory(mime));
    ASSERT_TRUE(base::WriteFile(mime.Append("globs2"),
                                "# weight:type:pattern[:flags]\n"
                                "80:application/x-archive-tar:*.tar.gz\n"
                                "60:text/x-readme:README\n"
                                "50:application/gzip:*.gz\n"
                                "50:text/x-c:*.c:cs\n"
                                "50:text/x-csrc-upper:*.C:cs\n"
                                "50:image/png:*.png\n"));
    // Only image/png has an entry here and only application/gzip has one in generic-icons, so the
    // effect of each file shows up separately.
    ASSERT_TRUE(base::WriteFile(mime.Append("icons"), "image/png:picture-icon\n"));
    ASSERT_TRUE(base::WriteFile(mime.Append("generic-icons"), "application/gzip:package-x-generic\n"));
    variable_.emplace("XDG_DATA_DIRS", dir_.GetPath().value());
  }

  // Writes icons/<theme>/<N>x<N>/mimetypes/<name>.png; the content is no real image, since only
  // the path is looked up. A failed ASSERT leaves this helper but not the test that called it.
  void AddThemeIcon(const std::string& theme, int pixels, const std::string& name) {
    std::string size = std::to_string(pixels) + "x" + std::to_string(pixels);
    base::FilePath folder = dir_.GetPath().Append("icons").Append(theme).Append(size).Append("mimetypes");
    ASSERT_TRUE(base::CreateDirectory(folder));
    ASSERT_TRUE(base::WriteFile(folder.Append(name + ".png"), "png"));
  }

  base::ScopedTempDir dir_;
  // Declared after dir_, so it is destroyed first, while the folder it names still exists.
  std::optional<testing_support::ScopedEnvironmentVariable> variable_;
};

TEST_F(FileIconLookupTest, TheHeaviestThenLongestGlobDecidesAndCaseCountsOnlyWhereFlagged) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"backup.tar.gz", "application/x-archive-tar"},  // heavier than *.gz
      {"notes.GZ", "application/gzip"},                // case ignored by default
      {"main.c", "text/x-c"},
      {"Main.C", "text/x-csrc-upper"},  // case-sensitive patterns tell these apart
      {"README", "text/x-readme"},
      {"readme.md", "application/octet-stream"},
      {"no-extension", "application/octet-stream"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(MimeTypeForFile(base::FilePath("/nowhere").Append(entry.name)), entry.type) << entry.name;
  }
  // Unlike the names above, this needs a real path, because nothing in the name says it is a
  // directory.
  EXPECT_EQ(MimeTypeForFile(dir_.GetPath()), "inode/directory");
}

TEST_F(FileIconLookupTest, IconNamesGoFromTheTypesOwnToTheGenericOnes) {
  EXPECT_EQ(IconNamesForMimeType("image/png"),
            (std::vector<std::string>{"picture-icon", "image-png", "image-x-generic", "application-x-generic"}));
  // Without an icons entry the list starts with the type itself, its slash turned into a dash; the
  // generic-icons entry stands where image/png has image-x-generic.
  EXPECT_EQ(IconNamesForMimeType("application/gzip"),
            (std::vector<std::string>{"application-gzip", "package-x-generic", "application-x-generic"}));
}

TEST_F(FileIconLookupTest, TheFirstNameFoundAtTheSizeWinsAdwaitaBeforeHicolor) {
  AddThemeIcon("hicolor", 32, "image-png");
  AddThemeIcon("Adwaita", 16, "image-png");
  AddThemeIcon("Adwaita", 32, "image-x-generic");
  const std::vector<std::string> names = IconNamesForMimeType("image/png");
  base::FilePath icons = dir_.GetPath().Append("icons");
  // Name order outranks theme order: picture-icon is nowhere, so image-png from hicolor wins over
  // the later image-x-generic in Adwaita.
  EXPECT_EQ(FindThemeIcon(names, 32), icons.Append("hicolor/32x32/mimetypes/image-png.png"));
  EXPECT_EQ(FindThemeIcon(names, 16), icons.Append("Adwaita/16x16/mimetypes/image-png.png"));
  EXPECT_EQ(FindThemeIcon({"image-x-generic"}, 32), icons.Append("Adwaita/32x32/mimetypes/image-x-generic.png"));
  // Icons at 16 and 32 do not stand in for a missing size; the result is an empty path.
  EXPECT_TRUE(FindThemeIcon(names, 48).empty());
}

}  // namespace
}  // namespace browser
