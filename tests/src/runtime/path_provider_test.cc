/*
 * Looks up the runtime's path keys through PathService, with the provider registered and the
 * app-data and cache directories moved into a temporary one. The tests compare the resulting paths
 * and also whether the directories exist, because a lookup can create them. Most keys hang below
 * DIR_USER_DATA, so overriding that key or breaking its parent directory shows in the others.
 * PathService is shared by the process and is reset before and after each test.
 */
#include "src/runtime/path_provider.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "src/runtime/application_identity.h"

namespace runtime {
namespace {

// The provider over a temporary home: the app-data and cache directories are moved into it.
class PathProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    // Comes before the registration and the overrides: TearDown uses the same call to undo them,
    // so a later reset would drop what is set below.
    base::PathService::ResetForTesting();
    RegisterPathProvider();
    app_data_ = temp_dir_.GetPath().Append("config");
    cache_ = temp_dir_.GetPath().Append("cache");
    ASSERT_TRUE(base::PathService::Override(base::DIR_APP_DATA, app_data_));
    ASSERT_TRUE(base::PathService::Override(base::DIR_CACHE, cache_));
  }
  void TearDown() override { base::PathService::ResetForTesting(); }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
  // lookup the path is empty, so the caller's comparison normally fails too.
  static base::FilePath Get(int key) {
    base::FilePath path;
    EXPECT_TRUE(base::PathService::Get(key, &path)) << "key " << key;
    return path;
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath app_data_;
  base::FilePath cache_;
};

TEST_F(PathProviderTest, EveryKeyDerivesFromTheApplicationsOwnDirectories) {
  const std::string name = GetApplicationName();
  ASSERT_FALSE(name.empty());
  // With the name N this is config/N, which makes the log directory config/N/logs, while the cache
  // key leads to cache/N.
  const base::FilePath user_data = app_data_.Append(name);
  struct KeyCase {
    int key;
    base::FilePath expected;
  };
  const KeyCase cases[] = {
      {DIR_USER_DATA, user_data},
      {DIR_APPLICATION_DATA, user_data},
      {DIR_APP_LOGS, user_data.Append("logs")},
      {DIR_SESSION_DATA, user_data},
      {DIR_APP_CACHE, cache_.Append(name)},
      {DIR_CRASH_DUMPS, user_data.Append("crashlog")},
      {DIR_ENGINE_STATE, user_data.Append("engine-state")},
  };
  for (const KeyCase& test_case : cases) {
    SCOPED_TRACE(test_case.key);
    EXPECT_EQ(Get(test_case.key), test_case.expected);
    // Created on the way, where they were missing.
    EXPECT_TRUE(base::DirectoryExists(test_case.expected));
  }
}

TEST_F(PathProviderTest, SessionDataIsTheUserDataDirectoryUncreatedWhileSubDirectoriesAreCreated) {
  const base::FilePath user_data = temp_dir_.GetPath().Append("not-yet");
  // Sets the path without creating the directory, which the check for its absence below relies on.
  ASSERT_TRUE(base::PathService::Override(DIR_USER_DATA, user_data));

  EXPECT_EQ(Get(DIR_SESSION_DATA), user_data);
  EXPECT_FALSE(base::PathExists(user_data));

  // Creating "logs" also creates the missing user-data directory above it.
  EXPECT_EQ(Get(DIR_APP_LOGS), user_data.Append("logs"));
  EXPECT_TRUE(base::DirectoryExists(user_data.Append("logs")));
  EXPECT_EQ(Get(DIR_ENGINE_STATE), user_data.Append("engine-state"));
  EXPECT_TRUE(base::DirectoryExists(user_data.Append("engine-state")));
}

TEST_F(PathProviderTest, MovingTheUserDataDirectoryMovesWhatIsBelowIt) {
  // What the user-data switch does in every process.
  const base::FilePath moved = temp_dir_.GetPath().Append("moved/data");
  // The last argument asks for creation; "moved" does not exist either, so two levels have to be
  // made.
  ASSERT_TRUE(base::PathService::OverrideAndCreateIfNeeded(DIR_USER_DATA, moved, false, true));
  EXPECT_EQ(Get(DIR_SESSION_DATA), moved);
  // The keys below are worked out from DIR_USER_DATA at the time of the lookup, so they follow the
  // override without one of their own.
  EXPECT_EQ(Get(DIR_APP_LOGS), moved.Append("logs"));
  EXPECT_EQ(Get(DIR_CRASH_DUMPS), moved.Append("crashlog"));
  EXPECT_EQ(Get(DIR_ENGINE_STATE), moved.Append("engine-state"));
  // The application's data directory stays where the app-data directory says.
  EXPECT_EQ(Get(DIR_APPLICATION_DATA), app_data_.Append(GetApplicationName()));
}

TEST_F(PathProviderTest, KeysFailWhenTheirDirectoryCannotBeMadeOrTheyAreUnknown) {
  // A regular file where the app-data directory should be: nothing below it can be created.
  const base::FilePath file = temp_dir_.GetPath().Append("a-file");
  ASSERT_TRUE(base::WriteFile(file, "x"));
  ASSERT_TRUE(base::PathService::Override(base::DIR_APP_DATA, file));
  // DIR_APP_CACHE is left out because it lies below the cache directory, which is still usable
  // here.
  for (int key :
       {DIR_USER_DATA, DIR_APPLICATION_DATA, DIR_SESSION_DATA, DIR_APP_LOGS, DIR_CRASH_DUMPS, DIR_ENGINE_STATE}) {
    base::FilePath path;
    EXPECT_FALSE(base::PathService::Get(key, &path)) << "key " << key;
  }
  base::FilePath path;
  // Calls the provider directly, without PathService in between. An unknown key must return false
  // and leave the path untouched, which the last check confirms.
  EXPECT_FALSE(PathProvider(PATH_END, &path));
  EXPECT_FALSE(PathProvider(1002, &path));
  EXPECT_TRUE(path.empty());
}

}  // namespace
}  // namespace runtime
