// Where a profile's downloads go by default, the save dialog's filters from the class registry, the ids
// shared by every profile, and the times scripts see.

#include "src/browser/download/session_download_delegate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/time.h"
#include "engine/win/registry.h"
#include "src/browser/download/api/download_item.h"
#include "tests/support/scoped_environment_variable.h"

namespace browser {
namespace {

// Relies on GetNextId running the callback before it returns: the callback writes through a
// pointer to a local variable. An answer of 0 would mean it had not run, as ids start at 1 or
// above.
uint32_t NextId(SessionDownloadDelegate& delegate) {
  uint32_t id = 0;
  delegate.GetNextId(base::BindOnce([](uint32_t* out, uint32_t given) { *out = given; }, &id));
  return id;
}

// Two delegates take turns, and their ids still follow one another without a gap, for example 1,
// 2, 3, so the counter belongs to the process and not to a delegate.
TEST(SessionDownloadDelegateTest, IdsRiseAcrossEveryProfileOfTheProcess) {
  SessionDownloadDelegate first(nullptr);
  SessionDownloadDelegate second(nullptr);
  const uint32_t a = NextId(first);
  const uint32_t b = NextId(second);
  const uint32_t c = NextId(first);
  // Only a lower bound, because other tests in the same process may already have taken ids.
  EXPECT_GE(a, 1u);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
}

TEST(SessionDownloadDelegateTest, TheDefaultPathIsTheLastChosenFolderWhileItExistsElseTheDownloadFolderMade) {
  base::ScopedTempDir folder;
  ASSERT_TRUE(folder.CreateUniqueTempDir());
  const base::FilePath picked = folder.GetPath().Append("picked");
  ASSERT_TRUE(base::CreateDirectory(picked));
  // Only the path is built here; whether the folder gets created is part of what is tested.
  const base::FilePath downloads = folder.GetPath().Append("downloads");
  SessionDownloadDelegate::DefaultTargetSource source{
      net::Url("http://h/files/report.pdf"), "", "", "", picked, downloads};
  EXPECT_EQ(SessionDownloadDelegate::ComposeDefaultTarget(source), picked.Append("report.pdf"));
  // The download folder is made only when it is needed, and here the chosen folder exists.
  EXPECT_FALSE(base::PathExists(downloads));
  source.last_saved_folder = folder.GetPath().Append("gone");
  // The name in the header takes precedence over report.pdf from the address, and its directory
  // parts are dropped, so "../../evil.sh" ends up as evil.sh inside the download folder.
  source.content_disposition = "attachment; filename=\"../../evil.sh\"";
  EXPECT_EQ(SessionDownloadDelegate::ComposeDefaultTarget(source), downloads.Append("evil.sh"));
  EXPECT_TRUE(base::DirectoryExists(downloads));
}

class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state_.CreateUniqueTempDir());
    // The variable needs the path of a directory that exists only from here on, hence the optional
    // member.
    variable_.emplace("XDG_STATE_HOME", state_.GetPath().value());
  }
  // Writes the two steps of a file type's lookup: the default value under the extension names a
  // class, and the default value under that class is the description.
  static void Describe(const std::u16string& extension, const std::u16string& class_name,
                       std::optional<std::u16string> description) {
    win::RegKey key;
    ASSERT_TRUE(key.Create(win::RegistryRoot::kCurrentUser, u"Software\\Classes\\" + extension, win::KEY_ALL_ACCESS));
    ASSERT_TRUE(key.WriteValue(u"", class_name));
    // Leaves the class key out entirely, which is a different case from a class whose description
    // is empty.
    if (!description) return;
    win::RegKey class_key;
    ASSERT_TRUE(
        class_key.Create(win::RegistryRoot::kCurrentUser, u"Software\\Classes\\" + class_name, win::KEY_ALL_ACCESS));
    ASSERT_TRUE(class_key.WriteValue(u"", *description));
  }

  base::ScopedTempDir state_;
  // Declared after the directory, so the environment is restored before the directory is deleted.
  std::optional<testing_support::ScopedEnvironmentVariable> variable_;
};

// .xyz leads through xyzfile to "XYZ Data". An extension with no entry, or whose class has no key,
// is named in capitals, as in "SH File", while an empty description gives "*.blank". Text from a
// semicolon on is cut off, so ".tar;gz" counts as tar.
TEST_F(FilterTest, TheFirstFilterNamesTheTypeAsTheRegistryDescribesItAndTheSecondTakesEveryFile) {
  Describe(u".xyz", u"xyzfile", u"XYZ Data");
  Describe(u".blank", u"blankfile", u"");
  Describe(u".orphan", u"orphanfile", std::nullopt);
  struct Case {
    const char* extension;
    const char* name;
    const char* extensions;
  } cases[] = {
      {".xyz", "XYZ Data", "xyz"},          {".sh", "SH File", "sh"},       {".blank", "*.blank", "blank"},
      {".orphan", "ORPHAN File", "orphan"}, {".tar;gz", "TAR File", "tar"},
  };
  for (const Case& c : cases) {
    const api::FileFilterList filters = SessionDownloadDelegate::FiltersForExtension(c.extension);
    ASSERT_EQ(filters.size(), 2u) << c.extension;
    EXPECT_EQ(filters[0].name, c.name) << c.extension;
    EXPECT_EQ(filters[0].extensions, std::vector<std::string>{c.extensions}) << c.extension;
    EXPECT_EQ(filters[1].name, "All Files");
    EXPECT_EQ(filters[1].extensions, std::vector<std::string>{"*"});
  }
}

// An unset time gives 0, the same as the epoch itself, and the two extremes become infinities.
// Fractions survive: 1500 milliseconds give 1.5.
TEST(DownloadItemTimeTest, EngineTimesBecomeSecondsSinceTheUnixEpoch) {
  EXPECT_EQ(api::DownloadItem::ToScriptTime(base::Time()), 0);
  EXPECT_EQ(api::DownloadItem::ToScriptTime(base::Time::Max()), INFINITY);
  EXPECT_EQ(api::DownloadItem::ToScriptTime(base::Time::Min()), -INFINITY);
  EXPECT_EQ(api::DownloadItem::ToScriptTime(base::Time::UnixEpoch()), 0);
  EXPECT_EQ(api::DownloadItem::ToScriptTime(base::Time::UnixEpoch() + base::TimeDelta::FromMilliseconds(1500)), 1.5);
  // The Windows epoch lies 11644473600 seconds before the Unix one, so one second after it is
  // -11644473599. The tolerance allows for rounding at this size.
  EXPECT_NEAR(api::DownloadItem::ToScriptTime(base::Time::FromDeltaSinceWindowsEpoch(base::TimeDelta::FromSeconds(1))),
              -11644473599.0, 1e-3);
}

}  // namespace
}  // namespace browser
