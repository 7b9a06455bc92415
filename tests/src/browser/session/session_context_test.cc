// Where a browsing profile keeps its files.

#include "src/browser/session/session_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/prefs/pref_service.h"
#include "src/browser/devtools/devtools_file_systems.h"
#include "src/runtime/path_keys.h"
#include "tests/support/list_directory.h"
#include "tests/support/scoped_log_capture.h"

namespace browser {
namespace {

TEST(SessionContextTest, EveryPartitionStaysInItsOwnFolder) {
  ASSERT_TRUE(base::PathService::Override(runtime::DIR_SESSION_DATA, base::FilePath("/data/app")));
  struct Case {
    const char* partition;
    bool in_memory;
    const char* path;
  } cases[] = {
      {"", false, "/data/app"},
      {"work", false, "/data/app/Partitions/work"},
      {"a-b_C9", false, "/data/app/Partitions/a-b_C9"},
      {"..", false, "/data/app/Partitions/%2E%2E"},
      {"../../etc", false, "/data/app/Partitions/%2E%2E%2F%2E%2E%2Fetc"},
      {"x y/z", false, "/data/app/Partitions/x%20y%2Fz"},
      {"work", true, ""},
  };
  for (const Case& c : cases) {
    SessionContext context({c.partition, c.in_memory});
    EXPECT_EQ(context.GetPath().value(), c.path) << c.partition;
    EXPECT_EQ(context.IsOffTheRecord(), c.in_memory);
  }
  base::PathService::RemoveOverrideForTesting(runtime::DIR_SESSION_DATA);
}

// An in-memory profile's folder is the session-data folder of the default profile, whose file it must never
// replace: its settings last for the run and reach no file, not even once it ends, and it tries no write.
TEST(SessionContextTest, AnInMemoryProfileKeepsItsSettingsOutOfEveryFile) {
  base::SingleThreadTaskExecutor main_executor;
  base::ThreadPoolInstance::Create("SessionContextTest");
  base::ThreadPoolInstance::Get()->Start({1});
  base::ScopedTempDir session_data;
  ASSERT_TRUE(session_data.CreateUniqueTempDir());
  ASSERT_TRUE(base::PathService::Override(runtime::DIR_SESSION_DATA, session_data.GetPath()));
  const std::string default_profile_prefs = R"({"devtools": {"file_system_paths": {"/kept": ""}}})";
  ASSERT_TRUE(base::WriteFile(session_data.GetPath().Append("Preferences"), default_profile_prefs));
  testing_support::ScopedLogCapture log;
  {
    SessionContext context({"work", true});
    base::Value::Dict paths;
    paths.Set("/home/u/project", "");
    context.GetPrefs()->SetDict(kFileSystemPathsPref, paths.Clone());
    EXPECT_EQ(context.GetPrefs()->GetDict(kFileSystemPathsPref), paths);
    context.CommitPrefs();
  }
  base::ThreadPoolInstance::Get()->Shutdown();
  EXPECT_THAT(testing_support::ListDirectory(session_data.GetPath()), ::testing::ElementsAre("Preferences"));
  std::string in_file;
  ASSERT_TRUE(base::ReadFileToString(session_data.GetPath().Append("Preferences"), &in_file));
  EXPECT_EQ(in_file, default_profile_prefs);
  for (const auto& message : log.messages()) ADD_FAILURE() << message.text;
  base::PathService::RemoveOverrideForTesting(runtime::DIR_SESSION_DATA);
  base::ThreadPoolInstance::Destroy();
}

}  // namespace
}  // namespace browser
