/*
 * Drives the browser's root object through its life in a temporary user-data directory: it is
 * constructed, loads the local state, and is wound down by PostMainLoopRun. The fixture redirects
 * the directory path and resets the command line, both shared by the whole process, so files and
 * switches must be in place before CreateLocalState runs. Saves finish on a thread pool, which the
 * tests shut down before they read the file back. The proxy preference serves as the probe,
 * because it can come from the saved file, a switch or a call.
 */
#include "src/browser/browser_process_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/process/command_line.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/base/values/json_reader.h"
#include "engine/prefs/pref_json_store.h"
#include "engine/prefs/pref_proxy_config_dictionary.h"
#include "engine/prefs/pref_value_map_store.h"
#include "src/browser/app/browser_application.h"
#include "tests/src/browser/window/fake_platform_window.h"

namespace browser {
namespace {

using base::Value;
using prefs::ProxyConfigDictionary;

// Replaces the process's command line, so the switches of one table row do not reach the next. The
// program name goes in first because index 0 of argv is not a switch: one switch gives an argc of
// 2.
void InitCommandLine(const std::vector<const char*>& switches) {
  std::vector<const char*> argv = {"kestrane"};
  argv.insert(argv.end(), switches.begin(), switches.end());
  base::CommandLine::Reset();
  base::CommandLine::Init(static_cast<int>(argv.size()), argv.data());
}

class BrowserProcessObjectTest : public ::testing::Test {
 protected:
  // The order matters: the directory must exist before its path is registered and before the file
  // path is built from it. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    base::ThreadPoolInstance::Create("BrowserProcessObjectTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(user_data_dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::PathService::Override(kUserDataDirPathKey, user_data_dir_.GetPath()));
    local_state_path_ = user_data_dir_.GetPath().Append(kLocalStateFileName);
    // Starts from no switches, so the flags given to the test runner cannot set a proxy.
    InitCommandLine({});
  }
  // Runs after the test's own objects are gone but before the members are destroyed, so the pool's
  // threads have ended by the time the temporary directory is deleted.
  void TearDown() override {
    base::ThreadPoolInstance::Destroy();
    base::PathService::RemoveOverrideForTesting(kUserDataDirPathKey);
    base::CommandLine::Reset();
  }

  // Gives nothing for a missing file, for text that is not JSON and for JSON that is not a
  // dictionary, so one ASSERT_TRUE on the result covers all three.
  std::optional<Value::Dict> ReadLocalStateFile() const {
    std::string text;
    if (!base::ReadFileToString(local_state_path_, &text)) return std::nullopt;
    std::optional<Value> value = base::JSONReader::Read(text);
    if (!value || !value->is_dict()) return std::nullopt;
    return std::move(*value).TakeDict();
  }

  // Declared first, so it is destroyed last and outlives the other members.
  base::SingleThreadTaskExecutor main_executor_;
  base::ScopedTempDir user_data_dir_;
  base::FilePath local_state_path_;
};

struct ProxyCase {
  const char* name;
  std::vector<const char*> switches;
  std::optional<Value::Dict> expected;  // none: no proxy preference is written
};

// The rows fix this order: no proxy, then the script, then detection, then the server. A bypass
// list takes effect only beside a server, and arguments after a bare "--" are not switches.
TEST_F(BrowserProcessObjectTest, ProxySwitchesByPrecedence) {
  const char kPac[] = "--proxy-pac-url=http://config.test/proxy.pac";
  const ProxyCase cases[] = {
      {"no switch", {}, std::nullopt},
      {"direct beats a server",
       {"--proxy-server=proxy.test:8080", "--no-proxy-server"},
       ProxyConfigDictionary::CreateDirect()},
      {"direct beats the script", {kPac, "--no-proxy-server"}, ProxyConfigDictionary::CreateDirect()},
      {"server without a bypass list",
       {"--proxy-server=proxy.test:8080"},
       ProxyConfigDictionary::CreateFixedServers("proxy.test:8080", "")},
      {"server with a bypass list",
       {"--proxy-server=http=a:1;https=b:2", "--proxy-bypass-list=*.local;<local>"},
       ProxyConfigDictionary::CreateFixedServers("http=a:1;https=b:2", "*.local;<local>")},
      {"script beats detection and a server",
       {"--proxy-server=proxy.test:8080", "--proxy-auto-detect", kPac},
       ProxyConfigDictionary::CreatePacScript("http://config.test/proxy.pac")},
      {"detection beats a server",
       {"--proxy-server=proxy.test:8080", "--proxy-auto-detect"},
       ProxyConfigDictionary::CreateAutoDetect()},
      {"a bypass list alone", {"--proxy-bypass-list=*.local"}, std::nullopt},
      {"a switch after the end of switches", {"--", "--no-proxy-server"}, std::nullopt},
  };
  for (const ProxyCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    InitCommandLine(test_case.switches);
    // A fresh store for each row, so a preference left by an earlier row cannot satisfy a later
    // one.
    auto store = base::MakeRefCounted<prefs::ValueMapPrefStore>();
    BrowserProcessObject::ApplyProxySwitches(store.get());
    // Comparing the whole store also catches extra keys. A row without an expected configuration
    // compares against an empty dictionary.
    Value::Dict expected;
    if (test_case.expected) expected.Set(kProxyPref, test_case.expected->Clone());
    EXPECT_EQ(store->GetValues(), expected);
  }
  // This switch would write a preference if there were a store, so the call does not return early
  // merely for lack of a switch.
  InitCommandLine({"--no-proxy-server"});
  BrowserProcessObject::ApplyProxySwitches(nullptr);  // no store: nothing to do, and no crash
}

TEST_F(BrowserProcessObjectTest, LocalStateReadsTheSavedFileUnderTheUserDataDirectory) {
  ASSERT_TRUE(base::WriteFile(local_state_path_, R"({"proxy": {"mode": "auto_detect"}})"));
  BrowserProcessObject process_object;
  EXPECT_EQ(BrowserProcessObject::Get(), &process_object);
  // The local state is not made by the constructor; callers get null until CreateLocalState has
  // run.
  EXPECT_EQ(process_object.GetLocalState(), nullptr);
  process_object.CreateLocalState();
  ASSERT_NE(process_object.GetLocalState(), nullptr);
  EXPECT_EQ(process_object.GetLocalState()->GetDict(kProxyPref), ProxyConfigDictionary::CreateAutoDetect());
}

TEST_F(BrowserProcessObjectTest, ProxySwitchOverridesTheSavedConfigurationWithoutReplacingIt) {
  ASSERT_TRUE(base::WriteFile(local_state_path_, R"({"proxy": {"mode": "auto_detect"}})"));
  // The file says auto_detect and the switch names a server, so the value read next shows which of
  // the two wins.
  InitCommandLine({"--proxy-server=proxy.test:3128"});
  BrowserProcessObject process_object;
  process_object.CreateLocalState();
  EXPECT_EQ(process_object.GetLocalState()->GetDict(kProxyPref),
            ProxyConfigDictionary::CreateFixedServers("proxy.test:3128", ""));

  process_object.GetLocalState()->SetDict(kProxyPref, ProxyConfigDictionary::CreateDirect());
  process_object.PostMainLoopRun();
  // Waits for the posted write; reading earlier could still find the auto_detect text written at
  // the start.
  base::ThreadPoolInstance::Get()->Shutdown();
  // What the application chose is saved; the switch's configuration is not.
  std::optional<Value::Dict> saved = ReadLocalStateFile();
  ASSERT_TRUE(saved);
  ASSERT_NE(saved->FindDict(kProxyPref), nullptr);
  EXPECT_EQ(*saved->FindDict(kProxyPref), ProxyConfigDictionary::CreateDirect());
}

TEST_F(BrowserProcessObjectTest, PendingChangesAreInTheFileAfterPostMainLoopRun) {
  BrowserProcessObject process_object;
  process_object.CreateLocalState();
  process_object.GetLocalState()->SetDict(kProxyPref, ProxyConfigDictionary::CreatePacScript("http://p.test/a"));
  // The change is still only in memory here. Without this check, a file written earlier could make
  // the test pass.
  ASSERT_FALSE(base::PathExists(local_state_path_));
  process_object.PostMainLoopRun();
  // The object lives on, so only the commit of PostMainLoopRun can have put the change in the file; shutting
  // the pool down lets the write that it posted finish.
  base::ThreadPoolInstance::Get()->Shutdown();
  std::optional<Value::Dict> saved = ReadLocalStateFile();
  ASSERT_TRUE(saved);
  ASSERT_NE(saved->FindDict(kProxyPref), nullptr);
  EXPECT_EQ(*saved->FindDict(kProxyPref), ProxyConfigDictionary::CreatePacScript("http://p.test/a"));
}

TEST_F(BrowserProcessObjectTest, CorruptLocalStateGivesDefaultsAndIsReplacedOnSave) {
  // The text breaks off inside a string, as after an interrupted write, so it cannot be parsed.
  ASSERT_TRUE(base::WriteFile(local_state_path_, R"({"proxy": {"mode": "dir)"));
  BrowserProcessObject process_object;
  process_object.CreateLocalState();
  prefs::PrefService* local_state = process_object.GetLocalState();
  // The error is reported through the store while the service stays usable, and the preference
  // falls back to an empty dictionary.
  EXPECT_EQ(local_state->user_prefs()->GetReadError(), prefs::PrefReadError::kJsonParse);
  EXPECT_TRUE(local_state->GetDict(kProxyPref).empty());

  // A failed read must not block later saves: this change has to reach the disk as a complete
  // file.
  local_state->SetDict(kProxyPref, ProxyConfigDictionary::CreateAutoDetect());
  process_object.PostMainLoopRun();
  base::ThreadPoolInstance::Get()->Shutdown();
  std::optional<Value::Dict> saved = ReadLocalStateFile();
  ASSERT_TRUE(saved) << "the corrupt file was not replaced by a whole one";
  EXPECT_EQ(*saved->FindDict(kProxyPref), ProxyConfigDictionary::CreateAutoDetect());
}

// The services work together as the root object wired them: the application object quits through the
// root object's window list.
TEST_F(BrowserProcessObjectTest, TheApplicationObjectQuitsThroughTheRootObjectsWindowList) {
  BrowserProcessObject process_object;
  BrowserApplication* application = process_object.application();
  ASSERT_NE(application, nullptr);
  // With kDefer the fake counts the close request but stays open until NotifyWindowClosed, which
  // makes the state between the two observable.
  auto window = std::make_unique<FakePlatformWindow>(process_object.window_list(), FakePlatformWindow::OnClose::kDefer);
  application->Quit();
  EXPECT_EQ(window->close_requests(), 1);
  // Quitting waits for the open window; its closing, reported below, is what completes the
  // shutdown.
  EXPECT_FALSE(application->IsShutdown());
  window->NotifyWindowClosed();
  EXPECT_TRUE(application->IsShutdown());
}

TEST_F(BrowserProcessObjectTest, PostMainLoopRunDestroysTheBrowsingProfilesTheDefaultLast) {
  BrowserProcessObject process_object;
  std::vector<std::string> destroyed;
  // The default profile is created first, so destroying the profiles in creation order would fail
  // the check below.
  for (const SessionContext::Key& key :
       {SessionContext::Key::ForPartition("", false), SessionContext::Key::ForPartition("b", false)}) {
    // The callback keeps a raw pointer to the local vector, which is destroyed before
    // process_object, so it has to run during PostMainLoopRun and not in the object's destructor.
    process_object.session_contexts()->FromKey(key)->SetDestructionCallbackForTesting(
        base::BindOnce([](std::vector<std::string>* destroyed, std::string name) { destroyed->push_back(name); },
                       &destroyed, key.name.empty() ? std::string("default") : key.name));
  }
  process_object.PostMainLoopRun();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"b", "default"}));
  EXPECT_TRUE(process_object.session_contexts()->GetAllContexts().empty());
}

TEST_F(BrowserProcessObjectTest, UnknownUserDataDirectoryStopsTheProcess) {
  // The threadsafe style runs the test again in a new process instead of only forking, which
  // matters because the pool's threads are already running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Takes away the path that SetUp registered, so the lookup in CreateLocalState has no answer.
  // The text in EXPECT_DEATH is matched against what the dying process writes to stderr.
  base::PathService::RemoveOverrideForTesting(kUserDataDirPathKey);
  BrowserProcessObject process_object;
  EXPECT_DEATH(process_object.CreateLocalState(), "user-data directory is unknown");
}

}  // namespace
}  // namespace browser
