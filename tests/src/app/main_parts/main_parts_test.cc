// The main process from start to end, in this process: the engine's main function with the runtime's main
// delegate, main parts that record what their shut-down does, and an application folder in a resources
// folder beside a stand-in executable. The script engine starts once per process, so every test here runs in
// a process of its own (ctest runs each test separately).

#include "src/browser/main_parts.h"

#include <gtest/gtest.h>
#include <node.h>
#include <v8.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/process/command_line.h"
#include "engine/content/app/content_main.h"
#include "engine/content/browser/content_browser_client.h"
#include "src/app/builtin_module_lists.h"
#include "src/app/main_delegate.h"
#include "src/binding/exit_cleanup_registry.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/session/session_context.h"
#include "src/browser/session/session_context_registry.h"
#include "src/runtime/path_keys.h"
#include "src/runtime/script_environment.h"
#include "src/runtime/script_runtime_integration.h"

namespace browser {
namespace {

using Log = std::vector<std::string>;

// Deleted by the exit clean-up that runs when the microtask runner goes.
class RecordedCleanup : public binding::ExitCleanupRegistry {
 public:
  explicit RecordedCleanup(Log* log) : log_(log) {}
  ~RecordedCleanup() override { log_->push_back("exit clean-up"); }

 private:
  Log* const log_;
};

class RecordingMainParts : public MainParts {
 public:
  RecordingMainParts(Log* log, base::FilePath local_state_file, bool archive_only_application)
      : log_(log), local_state_file_(local_state_file) {
    runtime::ScriptRuntimeIntegration::Fuses fuses = runtime::ScriptRuntimeIntegration::BuildFuses();
    fuses.archive_only_application = archive_only_application;
    script_runtime_integration()->SetFusesForTesting(fuses);
  }

  void CreateScriptEnvironment() override {
    MainParts::CreateScriptEnvironment();
    log_->push_back("start-up ended");

    v8::Isolate* isolate = runtime::GetProcessIsolate();
    v8::HandleScope scope(isolate);
    node::Environment* environment = node::GetCurrentEnvironment(isolate->GetCurrentContext());
    ASSERT_NE(environment, nullptr);
    node::AtExit(
        environment, [](void* log) { static_cast<Log*>(log)->push_back("environment freed"); }, log_);

    new RecordedCleanup(log_);
    for (const auto& [key, name] :
         {std::pair<SessionContext::Key, const char*>{SessionContext::Key::ForPartition("", false), "default profile"},
          {SessionContext::Key::ForPartition("", true), "in-memory profile"},
          {SessionContext::Key::ForPartition("a", false), "profile a"}}) {
      browser_process_object()->session_contexts()->FromKey(key)->SetDestructionCallbackForTesting(
          base::BindOnce([](Log* log, std::string name) { log->push_back(name); }, log_, std::string(name)));
    }
    base::Value::Dict proxy;
    proxy.Set("mode", "direct");
    browser_process_object()->GetLocalState()->SetDict(kProxyPref, std::move(proxy));
  }

  void PostMainLoopRun() override {
    log_->push_back("main loop ended");
    MainParts::PostMainLoopRun();
  }

  // The worker pool has shut down: what the local state had to save is in its file.
  void ThreadsDestroyed() override {
    std::string saved;
    if (base::ReadFileToString(local_state_file_, &saved) && saved.find("direct") != std::string::npos) {
      log_->push_back("local state saved");
    }
    MainParts::ThreadsDestroyed();
  }

 private:
  Log* const log_;
  const base::FilePath local_state_file_;
};

class RecordingBrowserClient : public content::ContentBrowserClient {
 public:
  RecordingBrowserClient(Log* log, base::FilePath local_state_file, bool archive_only_application)
      : log_(log), local_state_file_(local_state_file), archive_only_application_(archive_only_application) {}

  std::unique_ptr<content::BrowserMainParts> MakeMainParts(const content::ContentMainParams&) override {
    return std::make_unique<RecordingMainParts>(log_, local_state_file_, archive_only_application_);
  }

 private:
  Log* const log_;
  const base::FilePath local_state_file_;
  const bool archive_only_application_;
};

class RecordingMainDelegate : public app::MainDelegate {
 public:
  RecordingMainDelegate(Log* log, base::FilePath local_state_file, bool archive_only_application)
      : client_(log, local_state_file, archive_only_application) {}
  content::ContentBrowserClient* CreateContentBrowserClient() override { return &client_; }

 private:
  RecordingBrowserClient client_;
};

class MainPartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    const base::FilePath executable = temp_dir_.GetPath().Append("kestrane");
    application_ = temp_dir_.GetPath().Append("resources").Append("app");
    user_data_ = temp_dir_.GetPath().Append("user-data");
    ASSERT_TRUE(base::CreateDirectory(application_));
    ASSERT_TRUE(base::PathService::Override(base::FILE_EXE, executable));
    ASSERT_TRUE(base::PathService::Override(runtime::DIR_USER_DATA, user_data_));
    ASSERT_TRUE(base::WriteFile(application_.Append("package.json"), R"({"name": "main-parts-test"})"));
    base::CommandLine::Init(0, nullptr);
  }

  // Runs the main process with `main_script` as the index.js of the application folder resources/app; returns
  // its exit code.
  int RunMainProcess(const std::string& main_script, bool archive_only_application = false) {
    EXPECT_TRUE(base::WriteFile(application_.Append("index.js"), main_script));
    RecordingMainDelegate delegate(&log_, user_data_.Append(kLocalStateFileName), archive_only_application);
    // As the executable's entry does.
    app::InstallBuiltinModuleLists();
    return content::ContentMain(content::ContentMainParams(&delegate));
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath application_;
  base::FilePath user_data_;
  Log log_;
};

TEST_F(MainPartsTest, QuitShutsDownScriptsThenProfilesDefaultLastThenSavesTheLocalState) {
  EXPECT_EQ(RunMainProcess("const { app } = require('kestrane'); app.whenReady().then(() => app.quit());"), 0);
  EXPECT_EQ(log_, (Log{"start-up ended", "main loop ended", "exit clean-up", "environment freed", "in-memory profile",
                       "profile a", "default profile", "local state saved"}));
}

// Once the main loop runs, an exit is an orderly shut-down whose code the engine's main function returns.
TEST_F(MainPartsTest, ExitFromTheMainLoopEndsTheEngineMainWithTheCodeAfterAnOrderlyShutDown) {
  EXPECT_EQ(RunMainProcess("const { app } = require('kestrane');"
                           "app.on('ready', () => setTimeout(() => app.exit(7), 0));"),
            7);
  EXPECT_EQ(MainParts::Get(), nullptr);
  EXPECT_EQ(log_.back(), "local state saved");
}

// With the archive-only fuse on, only resources/app.pelk is an application: the folder beside it is not run,
// and the process ends at once, saying why.
TEST_F(MainPartsTest, ArchiveOnlyApplicationIgnoresTheApplicationFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunMainProcess("require('kestrane').app.exit(3);", /*archive_only_application=*/true),
              ::testing::ExitedWithCode(1), "No application found in .*resources \\(looked for app.pelk\\)");
  // The same folder with the fuse off is the application.
  EXPECT_EQ(RunMainProcess("const { app } = require('kestrane'); app.on('ready', () => setTimeout(() => app.exit(3)));",
                           /*archive_only_application=*/false),
            3);
}

}  // namespace
}  // namespace browser
