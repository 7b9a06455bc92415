// Where a browsing profile keeps its files, how profiles are ordered, and the HTTP-cache settings they start
// with.

#include "src/browser/session/session_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/process/command_line.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/prefs/pref_service.h"
#include "src/browser/devtools/devtools_file_systems.h"
#include "src/runtime/path_keys.h"
#include "tests/support/list_directory.h"
#include "tests/support/scoped_log_capture.h"

namespace browser {
namespace {

using Key = SessionContext::Key;

// A session-data folder of its own and the worker pool that a profile on disk writes its settings on.
class SessionContextTest : public ::testing::Test {
 protected:
  // The override has to be in place before a test makes its first profile, as a profile derives
  // its path from DIR_SESSION_DATA.
  void SetUp() override {
    base::ThreadPoolInstance::Create("SessionContextTest");
    base::ThreadPoolInstance::Get()->Start({1});
    ASSERT_TRUE(session_data_.CreateUniqueTempDir());
    ASSERT_TRUE(base::PathService::Override(runtime::DIR_SESSION_DATA, session_data_.GetPath()));
  }
  // Profiles are locals of the test bodies, so they are gone before the pool is shut down here.
  void TearDown() override {
    base::ThreadPoolInstance::Get()->Shutdown();
    base::ThreadPoolInstance::Destroy();
    base::PathService::RemoveOverrideForTesting(runtime::DIR_SESSION_DATA);
  }

  const base::FilePath& session_data() const { return session_data_.GetPath(); }

 private:
  // Declared first, so it exists before SetUp starts the pool and is destroyed after the folder.
  base::SingleThreadTaskExecutor main_executor_;
  base::ScopedTempDir session_data_;
};

// Characters that could lead out of the folder are percent-escaped, while letters, digits, "-" and
// "_" stay. "../../etc" turns into the single folder name "%2E%2E%2F%2E%2E%2Fetc", and case is
// kept, so "work" and "Work" are two folders.
TEST_F(SessionContextTest, EveryPartitionStaysInItsOwnFolder) {
  struct Case {
    const char* partition;
    bool in_memory;
    const char* path;  // under the session-data folder; null: none
  } cases[] = {
      {"", false, ""},
      {"work", false, "Partitions/work"},
      {"Work", false, "Partitions/Work"},
      {"a-b_C9", false, "Partitions/a-b_C9"},
      {"..", false, "Partitions/%2E%2E"},
      {"../../etc", false, "Partitions/%2E%2E%2F%2E%2E%2Fetc"},
      {"x y/z", false, "Partitions/x%20y%2Fz"},
      {"work", true, nullptr},
  };
  for (const Case& c : cases) {
    SessionContext context(Key::ForPartition(c.partition, c.in_memory), {});
    // A null path expects an empty one, as for a profile in memory; an empty string expects the
    // session-data folder itself, without a "Partitions" part.
    const base::FilePath expected =
        !c.path ? base::FilePath() : (*c.path ? session_data().Append(c.path) : session_data());
    EXPECT_EQ(context.GetPath(), expected) << c.partition;
    EXPECT_EQ(context.IsOffTheRecord(), c.in_memory);
    // Constructing the profile is enough to create its folder.
    if (c.path) EXPECT_TRUE(base::DirectoryExists(expected)) << c.partition;
  }
  // Unescaped, "Partitions/../../etc" would resolve to "etc" beside the session-data folder, so
  // that is the place to look for a stray folder.
  EXPECT_FALSE(base::PathExists(session_data().DirName().Append("etc")));
}

TEST(SessionContextKeyTest, KeysAreOrderedByKindThenNameThenMemory) {
  // Listed in ascending order. "\xE9" must follow "ab", which holds only if bytes are compared as
  // unsigned; as a signed char it would be negative and come first. The last key has an empty name
  // and still sorts after the rest because its kind is higher.
  const Key keys[] = {{0, "a", false}, {0, "a", true}, {0, "ab", false}, {0, "\xE9", false}, {1, "", false}};
  // Checks neighbours in both directions, so two keys that compare as equal fail as well.
  for (size_t i = 0; i + 1 < std::size(keys); ++i) {
    EXPECT_LT(keys[i], keys[i + 1]) << i;
    EXPECT_FALSE(keys[i + 1] < keys[i]) << i;
  }
  // A default-constructed key is that of the default profile.
  EXPECT_EQ(Key::ForPartition("", false), Key());
}

// The cache is on unless the switch turns it off, and a new profile's option decides over both; the limit is
// the switch's leading digits.
TEST_F(SessionContextTest, TheHttpCacheFollowsTheSwitchesThenTheOption) {
  struct Case {
    bool no_cache_switch;
    std::optional<bool> option;
    const char* limit;  // null: no switch
    bool enabled;
    int expected_limit;
  } cases[] = {
      {false, std::nullopt, nullptr, true, 0},
      {true, std::nullopt, nullptr, false, 0},
      {true, true, nullptr, true, 0},
      {false, false, nullptr, false, 0},
      {false, std::nullopt, "1048576", true, 1048576},
      {false, std::nullopt, "12ab", true, 12},
      {false, std::nullopt, "ab", true, 0},
  };
  // Init returns true only if it made the command line, and only then is it reset at the end, so
  // one that was already set up is left in place.
  const bool own_command_line = base::CommandLine::Init(0, nullptr);
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  int i = 0;
  for (const Case& c : cases) {
    // The switches must be on the command line before the profile is constructed.
    if (c.no_cache_switch) command_line->AppendSwitch("no-http-cache");
    if (c.limit) command_line->AppendSwitchASCII("http-cache-limit", c.limit);
    base::Value::Dict options;
    // Without a value the key is left out altogether, which lets the switch decide; an explicit
    // false turns the cache off even with no switch.
    if (c.option) options.Set("cacheEnabled", *c.option);
    // Each case has a partition of its own, so settings stored by one cannot reach the next. The
    // increment happens here, so the number printed on failure counts from 1.
    SessionContext context(Key::ForPartition("cache" + std::to_string(i++), false), options);
    EXPECT_EQ(context.IsHttpCacheEnabled(), c.enabled) << i;
    EXPECT_EQ(context.GetHttpCacheLimit(), c.expected_limit) << i;
    // The command line is shared by all cases, so both switches come off before the next one.
    command_line->RemoveSwitch("no-http-cache");
    command_line->RemoveSwitch("http-cache-limit");
  }
  if (own_command_line) base::CommandLine::Reset();
}

// An in-memory profile starts from the default profile's file, whose folder it must never write into: its
// settings last for the run and reach no file, not even once it ends.
TEST_F(SessionContextTest, AnInMemoryProfileStartsFromTheDefaultFileAndWritesNone) {
  // The "/kept" entry is a marker: finding it in the new profile shows that the default profile's
  // file was read.
  const std::string default_profile_prefs = R"({"devtools": {"file_system_paths": {"/kept": ""}}})";
  ASSERT_TRUE(base::WriteFile(session_data().Append("Preferences"), default_profile_prefs));
  testing_support::ScopedLogCapture log;
  {
    SessionContext context(Key::ForPartition("work", true), {});
    EXPECT_TRUE(context.GetPrefs()->GetDict(kFileSystemPathsPref).contains("/kept"));
    base::Value::Dict paths;
    paths.Set("/home/u/project", "");
    context.GetPrefs()->SetDict(kFileSystemPathsPref, paths.Clone());
    EXPECT_EQ(context.GetPrefs()->GetDict(kFileSystemPathsPref), paths);
    // Asks for the write explicitly, so that a profile wrongly tied to the default file would be
    // caught changing it.
    context.CommitPrefs();
  }
  // Shut down before the folder is inspected, so that no write on the pool can come after the
  // checks.
  base::ThreadPoolInstance::Get()->Shutdown();
  // The listing must be exactly this one file, which also rules out a "Partitions" folder or a
  // leftover temporary file.
  EXPECT_THAT(testing_support::ListDirectory(session_data()), ::testing::ElementsAre("Preferences"));
  std::string in_file;
  ASSERT_TRUE(base::ReadFileToString(session_data().Append("Preferences"), &in_file));
  EXPECT_EQ(in_file, default_profile_prefs);
  // Dropping the settings has to be silent as well: each captured log message fails the test.
  for (const auto& message : log.messages()) ADD_FAILURE() << message.text;
}

TEST_F(SessionContextTest, TlsSettingsBeforeTheNetworkContextAreItsFirstAndLaterOnesArePushed) {
  SessionContext context(Key::ForPartition("tls", true), {});
  net::TlsSettings first;
  first.lowest_version = net::TlsVersion::kTls13;
  context.SetTlsSettings(first);
  net::NetworkContext* network_context = context.GetNetworkContext();
  ASSERT_NE(network_context, nullptr);
  // No run loop is needed here, as the context was created with these settings; the later ones
  // travel to it and arrive only once the loop has run.
  EXPECT_EQ(network_context->GetRecord().tls_settings, first);
  net::TlsSettings second;
  // Built afresh, without the lowest version set in `first`: the new settings replace the old ones
  // as a whole and are not merged with them.
  second.blocked_cipher_suites = {5, 0xC02F};
  context.SetTlsSettings(second);
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(network_context->GetRecord().tls_settings, second);
  EXPECT_EQ(context.CloneTlsSettings(), second);
}

}  // namespace
}  // namespace browser
