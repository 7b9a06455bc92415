/*
 * Exercises PathService through its public calls: provider lookup, caching, overrides, and keys
 * answered from the running process, the environment or the user-dirs.dirs file. The service holds
 * its state statically, so the fixture resets it, and the provider call counter, around each test.
 * Fake providers give fixed answers, so the returned path shows who answered. A test that changes
 * something behind an answer it has already looked up, such as the contents of user-dirs.dirs,
 * must reset the service before asking again.
 */
#include "engine/base/files/path_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "tests/support/scoped_environment_variable.h"

namespace base {
namespace {

constexpr int kRuntimeKeyStart = 11000;
constexpr int kRuntimeKeyEnd = 11005;
// Lies outside [11000, 11005), so an answer for it shows that the registered range does not limit
// which keys a provider is asked for.
constexpr int kUserDataKey = 1001;
constexpr int kDerivedKey = 11002;

// Counts the nested call as well: with nothing cached, a lookup of 11002 adds one call for that
// key and another for 1001.
int g_provider_calls = 0;

// Stands for the runtime's provider: registered for [11000, 11005) yet answering 1001 too, and deriving
// 11002 from 1001 through the service.
bool RuntimeLikeProvider(int key, FilePath* result) {
  ++g_provider_calls;
  if (key == kUserDataKey) {
    *result = FilePath("/provided/user-data");
    return true;
  }
  if (key == kDerivedKey) {
    FilePath user_data;
    // Calls back into the service while the service is asking this provider, so lookups must be
    // able to nest. If the inner lookup fails, the outer one fails too and result stays unwritten.
    if (!PathService::Get(kUserDataKey, &user_data)) return false;
    *result = user_data.Append("sessions");
    return true;
  }
  // Reached even for keys inside the registered range, such as 11004: registering a range does not
  // oblige a provider to answer all of it.
  return false;
}

// Competes with RuntimeLikeProvider for 1001 under a different path, so the test can tell which of
// them was asked first.
bool LaterProvider(int key, FilePath* result) {
  if (key != kUserDataKey) return false;
  *result = FilePath("/later/user-data");
  return true;
}

using testing_support::ScopedEnvironmentVariable;

class PathServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before anything else because providers, cached answers and overrides outlive a single
    // test. A fatal failure further down in SetUp makes gtest skip the test body but still run
    // TearDown.
    PathService::ResetForTesting();
    g_provider_calls = 0;
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
  }
  void TearDown() override { PathService::ResetForTesting(); }

  // Folds a failed lookup into an empty path so that tests can compare one value. Where failure
  // itself matters, they call PathService::Get directly.
  FilePath Get(int key) {
    FilePath path;
    return PathService::Get(key, &path) ? path : FilePath();
  }

  // Destroyed after TearDown has run, so the service is reset before this object goes away.
  ScopedTempDir temp_dir_;
};

TEST_F(PathServiceTest, ProvidersAnswerKeysOutsideTheirRange) {
  PathService::RegisterProvider(&RuntimeLikeProvider, kRuntimeKeyStart, kRuntimeKeyEnd);
  EXPECT_EQ(FilePath("/provided/user-data"), Get(kUserDataKey));
  EXPECT_EQ(FilePath("/provided/user-data/sessions"), Get(kDerivedKey));
  EXPECT_TRUE(Get(kRuntimeKeyStart + 4).empty());
  // Starts with a recognizable value to show that a failed lookup leaves the caller's output alone
  // instead of clearing it.
  FilePath untouched("unchanged");
  EXPECT_FALSE(PathService::Get(PATH_START, &untouched));
  EXPECT_EQ(FilePath("unchanged"), untouched);
}

TEST_F(PathServiceTest, TheNewestProviderIsAskedFirst) {
  PathService::RegisterProvider(&RuntimeLikeProvider, kRuntimeKeyStart, kRuntimeKeyEnd);
  // Both providers would answer 1001 and neither range contains it, so only the order of asking
  // can decide the result.
  PathService::RegisterProvider(&LaterProvider, 20000, 20001);
  EXPECT_EQ(FilePath("/later/user-data"), Get(kUserDataKey));
}

TEST_F(PathServiceTest, AnswersAreCachedUntilAnOverride) {
  PathService::RegisterProvider(&RuntimeLikeProvider, kRuntimeKeyStart, kRuntimeKeyEnd);
  Get(kDerivedKey);
  // The baseline is taken after the first lookup has filled the cache. If the second lookup
  // reached the provider again, the counter would move past it.
  const int calls = g_provider_calls;
  Get(kDerivedKey);
  EXPECT_EQ(calls, g_provider_calls);

  // Overriding the key another one derives from must show through on the next lookup.
  ASSERT_TRUE(PathService::Override(kUserDataKey, temp_dir_.GetPath()));
  EXPECT_EQ(temp_dir_.GetPath(), Get(kUserDataKey));
  // The earlier lookups cached /provided/user-data/sessions for this key. An override that
  // replaced only the entry for 1001 would still return that stale path here.
  EXPECT_EQ(temp_dir_.GetPath().Append("sessions"), Get(kDerivedKey));

  EXPECT_TRUE(PathService::RemoveOverrideForTesting(kUserDataKey));
  // The first removal took the override away, so a second one has nothing to remove and says so
  // through its result.
  EXPECT_FALSE(PathService::RemoveOverrideForTesting(kUserDataKey));
  // Removing an override must also discard what was derived from it, otherwise this would still be
  // the path below the temporary directory.
  EXPECT_EQ(FilePath("/provided/user-data/sessions"), Get(kDerivedKey));
}

TEST_F(PathServiceTest, OverrideTakesRelativePathsFromTheCurrentDirectory) {
  FilePath current;
  ASSERT_TRUE(GetCurrentDirectory(&current));
  ASSERT_TRUE(PathService::Override(FILE_CHILD_PROCESS_EXE, FilePath("bin/child")));
  EXPECT_EQ(current.Append("bin/child"), Get(FILE_CHILD_PROCESS_EXE));
  // An empty path is refused rather than being resolved to the current directory.
  EXPECT_FALSE(PathService::Override(FILE_CHILD_PROCESS_EXE, FilePath()));
  EXPECT_FALSE(PathExists(current.Append("bin/child")));  // a plain override creates nothing
}

TEST_F(PathServiceTest, OverrideAndCreateIfNeeded) {
  const FilePath wanted = temp_dir_.GetPath().Append("user/data");
  // Neither "user" nor "user/data" exists yet, so creation has to make the parent as well.
  ASSERT_TRUE(PathService::OverrideAndCreateIfNeeded(kUserDataKey, wanted, /*is_absolute=*/false, /*create=*/true));
  EXPECT_TRUE(DirectoryExists(wanted));
  // With is_absolute false the service stores the resolved path, so the expected value goes
  // through MakeAbsoluteFilePath too.
  EXPECT_EQ(MakeAbsoluteFilePath(wanted), Get(kUserDataKey));

  const FilePath file = temp_dir_.GetPath().Append("file");
  ASSERT_TRUE(WriteFile(file, ""));
  // The parent of "below" is a regular file, so the directory cannot be made. The failed call must
  // leave the previous override in force.
  EXPECT_FALSE(PathService::OverrideAndCreateIfNeeded(kUserDataKey, file.Append("below"), false, true));
  EXPECT_EQ(MakeAbsoluteFilePath(wanted), Get(kUserDataKey));

  const FilePath not_created = temp_dir_.GetPath().Append("later");
  // With is_absolute true and create false the path is taken as given, although nothing exists
  // there.
  ASSERT_TRUE(PathService::OverrideAndCreateIfNeeded(kUserDataKey, not_created, true, false));
  EXPECT_FALSE(PathExists(not_created));
  EXPECT_EQ(not_created, Get(kUserDataKey));
}

TEST_F(PathServiceTest, ExecutableKeys) {
  char buffer[4096];
  // readlink writes no terminating null, so the string below is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
  ASSERT_GT(length, 0);
  const FilePath executable(std::string(buffer, static_cast<size_t>(length)));
  EXPECT_EQ(executable, Get(FILE_EXE));
  // With no override set, the child process executable is the running executable itself.
  EXPECT_EQ(executable, Get(FILE_CHILD_PROCESS_EXE));
  EXPECT_EQ(executable.DirName(), Get(DIR_EXE));
  EXPECT_EQ(executable.DirName(), Get(DIR_ASSETS));
}

TEST_F(PathServiceTest, CurrentDirectoryIsReadOnEveryLookup) {
  FilePath original;
  ASSERT_TRUE(GetCurrentDirectory(&original));
  EXPECT_EQ(original, Get(DIR_CURRENT));
  // chdir affects the whole process. The lookup above would have filled a cache entry, so a
  // changed answer now proves that this key is not served from the cache.
  ASSERT_EQ(0, chdir(temp_dir_.GetPath().value().c_str()));
  const FilePath moved = Get(DIR_CURRENT);
  // Goes back before the result is checked, so a failed expectation cannot leave later tests
  // running inside the temporary directory.
  ASSERT_EQ(0, chdir(original.value().c_str()));
  EXPECT_EQ(MakeAbsoluteFilePath(temp_dir_.GetPath()), moved);
}

TEST_F(PathServiceTest, PerUserDirectoriesFollowXdgVariables) {
  ScopedEnvironmentVariable home("HOME", "/home/someone");
  ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "/xdg/config");
  ScopedEnvironmentVariable cache("XDG_CACHE_HOME", "relative/is/ignored");
  ScopedEnvironmentVariable state("XDG_STATE_HOME", std::nullopt);
  ScopedEnvironmentVariable tmpdir("TMPDIR", "/scratch");
  EXPECT_EQ(FilePath("/home/someone"), Get(DIR_HOME));
  EXPECT_EQ(FilePath("/xdg/config"), Get(DIR_APP_DATA));
  // A relative XDG value is skipped, so the answer is the default below HOME, just as for the
  // unset XDG_STATE_HOME on the next line.
  EXPECT_EQ(FilePath("/home/someone/.cache"), Get(DIR_CACHE));
  EXPECT_EQ(FilePath("/home/someone/.local/state"), Get(DIR_LOGS));
  EXPECT_EQ(FilePath("/scratch"), Get(DIR_TEMP));
}

TEST_F(PathServiceTest, DownloadsComeFromTheUserDirectoriesFile) {
  ScopedEnvironmentVariable home("HOME", "/home/someone");
  ScopedEnvironmentVariable config("XDG_CONFIG_HOME", temp_dir_.GetPath().value());
  ScopedEnvironmentVariable download("XDG_DOWNLOAD_DIR", std::nullopt);
  // Neither the variable nor the file exists at this point, which leaves the default name below
  // HOME.
  EXPECT_EQ(FilePath("/home/someone/Downloads"), Get(DIR_DEFAULT_DOWNLOADS));

  ASSERT_TRUE(WriteFile(temp_dir_.GetPath().Append("user-dirs.dirs"),
                        "# written by xdg-user-dirs-update\n"
                        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                        "XDG_DOWNLOAD_DIR=\"$HOME/Fetched files\"\n"));
  // The previous answer is cached and nothing tells the service that the file changed.
  PathService::ResetForTesting();
  EXPECT_EQ(FilePath("/home/someone/Fetched files"), Get(DIR_DEFAULT_DOWNLOADS));

  ASSERT_TRUE(WriteFile(temp_dir_.GetPath().Append("user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"));
  PathService::ResetForTesting();
  EXPECT_EQ(FilePath("/home/someone/Downloads"), Get(DIR_DEFAULT_DOWNLOADS));  // "$HOME/" means not set
}

TEST_F(PathServiceTest, EveryUserFolderHasItsVariableItsFileLineAndItsDefault) {
  ScopedEnvironmentVariable home("HOME", "/home/someone");
  ScopedEnvironmentVariable config("XDG_CONFIG_HOME", temp_dir_.GetPath().value());
  struct Case {
    int key;
    const char* variable;
    const char* fallback;
  } cases[] = {
      {DIR_USER_DESKTOP, "XDG_DESKTOP_DIR", "Desktop"}, {DIR_USER_DOCUMENTS, "XDG_DOCUMENTS_DIR", "Documents"},
      {DIR_USER_MUSIC, "XDG_MUSIC_DIR", "Music"},       {DIR_USER_PICTURES, "XDG_PICTURES_DIR", "Pictures"},
      {DIR_USER_VIDEOS, "XDG_VIDEOS_DIR", "Videos"},    {DIR_DEFAULT_DOWNLOADS, "XDG_DOWNLOAD_DIR", "Downloads"},
  };
  for (const Case& c : cases) {
    // Unset for the whole round, because a value from the surrounding environment would hide both
    // the file line and the default.
    ScopedEnvironmentVariable variable(c.variable, std::nullopt);
    ASSERT_TRUE(WriteFile(temp_dir_.GetPath().Append("user-dirs.dirs"), ""));
    PathService::ResetForTesting();
    EXPECT_EQ(FilePath("/home/someone").Append(c.fallback), Get(c.key)) << c.variable;

    // For the music row the line reads XDG_MUSIC_DIR="$HOME/Mine Music" and must give
    // /home/someone/Mine Music, which covers both the expansion of $HOME and a space in the name.
    ASSERT_TRUE(WriteFile(temp_dir_.GetPath().Append("user-dirs.dirs"),
                          std::string(c.variable) + "=\"$HOME/Mine " + c.fallback + "\"\n"));
    PathService::ResetForTesting();
    EXPECT_EQ(FilePath("/home/someone/Mine " + std::string(c.fallback)), Get(c.key)) << c.variable;
  }
  // An absolute value in the variable is used as it stands, with nothing from HOME added.
  ScopedEnvironmentVariable music("XDG_MUSIC_DIR", "/srv/music");
  PathService::ResetForTesting();
  EXPECT_EQ(FilePath("/srv/music"), Get(DIR_USER_MUSIC));
}

}  // namespace
}  // namespace base
