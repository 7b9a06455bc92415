#include "engine/content/app/content_main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/base/feature_list.h"
#include "engine/base/functional/bind.h"
#include "engine/base/process/command_line.h"
#include "engine/base/task/run_loop.h"
#include "engine/content/app/child_process_clients.h"
#include "engine/content/app/content_main_delegate.h"
#include "engine/content/browser/browser_main_parts.h"
#include "engine/content/browser/browser_main_runner.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/common/content_client.h"
#include "engine/content/common/scheme_registry.h"

namespace content {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Log = std::vector<std::string>;

// Where a test makes start-up stop: the hook or stage name and the code it returns there.
struct StopAt {
  std::string hook;
  int code = 0;
};

class RecordingMainParts : public BrowserMainParts {
 public:
  RecordingMainParts(Log* log, const StopAt& stop, int result_code)
      : log_(log), stop_(stop), result_code_(result_code) {}
  ~RecordingMainParts() override { log_->push_back("~BrowserMainParts"); }

  int PrepareEarlyInit() override { return Record("PrepareEarlyInit"); }
  void CreateScriptEnvironment() override { Record("CreateScriptEnvironment"); }
  void ToolkitReady() override { Record("ToolkitReady"); }
  int PrepareThreads() override {
    io_before_threads_ = BrowserThread::IsThreadInitialized(BrowserThread::IO);
    return Record("PrepareThreads");
  }
  void ThreadsCreated() override {
    Record("ThreadsCreated");
    // The IO thread runs this while the main thread goes on with the stages.
    BrowserThread::GetTaskRunnerForThread(BrowserThread::IO)
        ->PostTask(base::BindOnce(
            [](RecordingMainParts* parts) {
              parts->io_thread_id_ = std::this_thread::get_id();
              parts->io_task_on_io_ = BrowserThread::CurrentlyOn(BrowserThread::IO);
              parts->io_task_on_ui_ = BrowserThread::CurrentlyOn(BrowserThread::UI);
            },
            base::Unretained(this)));
  }
  int PreMainLoopRun() override { return Record("PreMainLoopRun"); }
  void WillRunMainLoop(base::RunLoop& run_loop) override {
    Record("WillRunMainLoop");
    // The main loop ends when a task on it sets the result and runs the quit closure, as an application's
    // exit does.
    BrowserThread::GetTaskRunnerForThread(BrowserThread::UI)
        ->PostTask(base::BindOnce(
            [](Log* log, int code, base::RepeatingClosure quit) {
              log->push_back("main loop task");
              BrowserMainRunner::Get()->SetResultCode(code);
              quit.Run();
            },
            log_, result_code_, run_loop.QuitClosure()));
  }
  void PostMainLoopRun() override {
    Record("PostMainLoopRun");
    // Still running: work posted now is done before the IO thread stops.
    BrowserThread::GetTaskRunnerForThread(BrowserThread::IO)
        ->PostTask(base::BindOnce([](bool* ran) { *ran = true; }, base::Unretained(&late_io_task_ran_)));
  }
  void ThreadsDestroyed() override {
    io_after_threads_ = BrowserThread::IsThreadInitialized(BrowserThread::IO);
    Record("ThreadsDestroyed");
  }

  bool io_before_threads_ = true;
  bool io_after_threads_ = true;
  std::thread::id io_thread_id_;
  bool io_task_on_io_ = false;
  bool io_task_on_ui_ = true;
  bool late_io_task_ran_ = false;
  std::vector<bool> stages_on_ui_;
  std::vector<bool> registry_locked_;

 private:
  int Record(const std::string& stage) {
    log_->push_back(stage);
    stages_on_ui_.push_back(BrowserThread::CurrentlyOn(BrowserThread::UI));
    registry_locked_.push_back(SchemeRegistry::Get()->IsLocked());
    return stage == stop_.hook ? stop_.code : 0;
  }

  Log* const log_;
  const StopAt stop_;
  const int result_code_;
};

class RecordingBrowserClient : public ContentBrowserClient {
 public:
  RecordingBrowserClient(Log* log, const StopAt& stop, int result_code)
      : log_(log), stop_(stop), result_code_(result_code) {}

  std::unique_ptr<BrowserMainParts> MakeMainParts(const ContentMainParams& params) override {
    log_->push_back("MakeMainParts");
    snapshot_name_for_parts = params.snapshot_data_name;
    return std::make_unique<RecordingMainParts>(log_, stop_, result_code_);
  }

  std::string snapshot_name_for_parts;

 private:
  Log* const log_;
  const StopAt stop_;
  const int result_code_;
};

class RecordingContentClient : public ContentClient {
 public:
  explicit RecordingContentClient(Log* log) : log_(log) {}
  void AddAdditionalSchemes(ContentSchemes* schemes) override {
    log_->push_back("AddAdditionalSchemes");
    schemes->standard_schemes.push_back("app");
  }

 private:
  Log* const log_;
};

class RecordingDelegate : public ContentMainDelegate {
 public:
  explicit RecordingDelegate(StopAt stop = {}, int result_code = 0)
      : stop_(std::move(stop)), content_client_(&log), browser_client_(&log, stop_, result_code) {}

  ContentClient* CreateContentClient() override {
    log.push_back("CreateContentClient");
    return &content_client_;
  }
  std::optional<int> BasicStartupComplete() override { return Stop("BasicStartupComplete"); }
  std::string_view GetSnapshotDataName() const override {
    log.push_back("GetSnapshotDataName");
    return "snapshot.bin";
  }
  void PreSandboxStartup() override { log.push_back("PreSandboxStartup"); }
  void SandboxInitialized(const std::string& process_type) override {
    log.push_back("SandboxInitialized(" + process_type + ")");
  }
  std::variant<int, ContentMainParams> RunProcess(const std::string& process_type, ContentMainParams params) override {
    log.push_back("RunProcess(" + process_type + ")");
    snapshot_name_in_params = params.snapshot_data_name;
    if (stop_.hook == "RunProcess") return stop_.code;
    return params;
  }
  bool ShouldCreateFeatureList(InvokedIn invoked_in) override {
    log.push_back(Kind("ShouldCreateFeatureList", invoked_in));
    return invoked_in == InvokedIn::kChildProcess;
  }
  bool ShouldLockSchemeRegistry(InvokedIn invoked_in) override {
    log.push_back(Kind("ShouldLockSchemeRegistry", invoked_in));
    return invoked_in == InvokedIn::kChildProcess;
  }
  std::optional<int> PostEarlyInitialization() override { return Stop("PostEarlyInitialization"); }
  ContentBrowserClient* CreateContentBrowserClient() override {
    log.push_back("CreateContentBrowserClient");
    return &browser_client_;
  }
  ContentRendererClient* CreateContentRendererClient() override {
    log.push_back("CreateContentRendererClient");
    renderer_registry_locked = SchemeRegistry::Get()->IsLocked();
    renderer_schemes = SchemeRegistry::Get()->schemes().standard_schemes;
    return &renderer_client_;
  }
  ContentUtilityClient* CreateContentUtilityClient() override {
    log.push_back("CreateContentUtilityClient");
    return &utility_client_;
  }

  mutable Log log;
  std::string snapshot_name_in_params;
  bool renderer_registry_locked = false;
  std::vector<std::string> renderer_schemes;
  RecordingBrowserClient& browser_client() { return browser_client_; }

 private:
  static std::string Kind(const std::string& hook, InvokedIn invoked_in) {
    return hook + (invoked_in == InvokedIn::kBrowserProcess ? "(browser)" : "(child)");
  }
  std::optional<int> Stop(const std::string& hook) {
    log.push_back(hook);
    if (hook == stop_.hook) return stop_.code;
    return std::nullopt;
  }

  const StopAt stop_;
  RecordingContentClient content_client_;
  RecordingBrowserClient browser_client_;
  ContentRendererClient renderer_client_;
  ContentUtilityClient utility_client_;
};

class ContentMainTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCommandLine({"/opt/app/kestrane"}); }
  void TearDown() override {
    base::CommandLine::Reset();
    base::FeatureList::ClearInstanceForTesting();
  }

  static void SetCommandLine(const std::vector<std::string>& argv) {
    base::CommandLine::Reset();
    std::vector<const char*> raw;
    for (const std::string& arg : argv) raw.push_back(arg.c_str());
    ASSERT_TRUE(base::CommandLine::Init(static_cast<int>(raw.size()), raw.data()));
  }
};

const std::vector<std::string> kStartupHooks = {"CreateContentClient", "BasicStartupComplete", "AddAdditionalSchemes",
                                                "GetSnapshotDataName", "PreSandboxStartup"};

const std::vector<std::string> kBrowserRoad = {
    "CreateContentClient",
    "BasicStartupComplete",
    "AddAdditionalSchemes",
    "GetSnapshotDataName",
    "PreSandboxStartup",
    "SandboxInitialized()",
    "RunProcess()",
    "ShouldCreateFeatureList(browser)",
    "ShouldLockSchemeRegistry(browser)",
    "CreateContentBrowserClient",
    "PostEarlyInitialization",
    "MakeMainParts",
    "PrepareEarlyInit",
    "CreateScriptEnvironment",
    "ToolkitReady",
    "PrepareThreads",
    "ThreadsCreated",
    "PreMainLoopRun",
    "WillRunMainLoop",
    "main loop task",
    "PostMainLoopRun",
    "ThreadsDestroyed",
    "~BrowserMainParts",
};

TEST_F(ContentMainTest, MainProcessRunsHooksThenStagesInOrderAndReturnsTheResultCode) {
  RecordingDelegate delegate(StopAt{}, /*result_code=*/3);
  ContentMainParams params(&delegate);

  EXPECT_EQ(ContentMain(std::move(params)), 3);
  EXPECT_THAT(delegate.log, ElementsAreArray(kBrowserRoad));
  EXPECT_EQ(delegate.snapshot_name_in_params, "snapshot.bin");
  EXPECT_EQ(delegate.browser_client().snapshot_name_for_parts, "snapshot.bin");
  // Nothing of the run is left behind for the next one.
  EXPECT_EQ(GetContentClient(), nullptr);
  EXPECT_EQ(SchemeRegistry::Get(), nullptr);
  EXPECT_FALSE(BrowserThread::IsThreadInitialized(BrowserThread::UI));
  EXPECT_FALSE(BrowserThread::IsThreadInitialized(BrowserThread::IO));
  EXPECT_EQ(BrowserMainRunner::Get(), nullptr);
}

// Observes the parts through a client that copies what they saw before they are destroyed.
class ObservingBrowserClient : public ContentBrowserClient {
 public:
  class Parts : public RecordingMainParts {
   public:
    Parts(Log* log, ObservingBrowserClient* owner) : RecordingMainParts(log, {}, 0), owner_(owner) {}
    ~Parts() override { owner_->seen_ = *this; }

   private:
    ObservingBrowserClient* owner_;
  };

  std::unique_ptr<BrowserMainParts> MakeMainParts(const ContentMainParams& params) override {
    return std::make_unique<Parts>(&log_, this);
  }

  struct Seen {
    Seen& operator=(const RecordingMainParts& parts) {
      io_before_threads = parts.io_before_threads_;
      io_after_threads = parts.io_after_threads_;
      io_thread_id = parts.io_thread_id_;
      io_task_on_io = parts.io_task_on_io_;
      io_task_on_ui = parts.io_task_on_ui_;
      late_io_task_ran = parts.late_io_task_ran_;
      stages_on_ui = parts.stages_on_ui_;
      registry_locked = parts.registry_locked_;
      return *this;
    }
    bool io_before_threads = true, io_after_threads = true, io_task_on_io = false, io_task_on_ui = true,
         late_io_task_ran = false;
    std::thread::id io_thread_id;
    std::vector<bool> stages_on_ui, registry_locked;
  } seen_;

 private:
  Log log_;
};

class ObservingDelegate : public ContentMainDelegate {
 public:
  ContentBrowserClient* CreateContentBrowserClient() override { return &client; }
  bool ShouldCreateFeatureList(InvokedIn invoked_in) override { return false; }
  bool ShouldLockSchemeRegistry(InvokedIn invoked_in) override { return false; }
  ObservingBrowserClient client;
};

TEST_F(ContentMainTest, IoThreadRunsTasksOnAnotherThreadBetweenTheThreadStages) {
  ObservingDelegate delegate;
  EXPECT_EQ(ContentMain(ContentMainParams(&delegate)), 0);

  const auto& seen = delegate.client.seen_;
  EXPECT_FALSE(seen.io_before_threads);
  EXPECT_FALSE(seen.io_after_threads);
  EXPECT_NE(seen.io_thread_id, std::thread::id());
  EXPECT_NE(seen.io_thread_id, std::this_thread::get_id());
  EXPECT_TRUE(seen.io_task_on_io);
  EXPECT_FALSE(seen.io_task_on_ui);
  EXPECT_TRUE(seen.late_io_task_ran);
  // Every stage runs on the UI thread, which is the thread that called ContentMain.
  EXPECT_THAT(seen.stages_on_ui, ::testing::Each(true));
  EXPECT_EQ(seen.stages_on_ui.size(), 9u);
  // This delegate keeps the scheme lists open in the main process.
  EXPECT_THAT(seen.registry_locked, ::testing::Each(false));
}

struct EarlyStopCase {
  StopAt stop;
  // The last entry of the log before tear-down, and the tear-down entries that follow it.
  std::vector<std::string> tail;
};

TEST_F(ContentMainTest, NonZeroEarlyResultStopsStartUpWithThatCode) {
  const EarlyStopCase cases[] = {
      {{"BasicStartupComplete", 5}, {"CreateContentClient", "BasicStartupComplete"}},
      {{"RunProcess", 7}, {"SandboxInitialized()", "RunProcess()"}},
      {{"PostEarlyInitialization", 8}, {"CreateContentBrowserClient", "PostEarlyInitialization"}},
      {{"PrepareEarlyInit", 9}, {"MakeMainParts", "PrepareEarlyInit", "~BrowserMainParts"}},
      {{"PrepareThreads", 10}, {"ToolkitReady", "PrepareThreads", "~BrowserMainParts"}},
      // The threads were started: they are stopped and the parts hear it, but the main loop never runs.
      {{"PreMainLoopRun", 11}, {"ThreadsCreated", "PreMainLoopRun", "ThreadsDestroyed", "~BrowserMainParts"}},
      // A stage that returns nothing cannot stop start-up; this one is a control for the table.
      {{"PreMainLoopRun", 0}, {"PostMainLoopRun", "ThreadsDestroyed", "~BrowserMainParts"}},
  };
  for (const EarlyStopCase& test_case : cases) {
    SCOPED_TRACE(test_case.stop.hook + " returning " + std::to_string(test_case.stop.code));
    RecordingDelegate delegate(test_case.stop);
    EXPECT_EQ(ContentMain(ContentMainParams(&delegate)), test_case.stop.code);
    ASSERT_GE(delegate.log.size(), test_case.tail.size());
    EXPECT_THAT(std::vector<std::string>(delegate.log.end() - test_case.tail.size(), delegate.log.end()),
                ElementsAreArray(test_case.tail));
    EXPECT_FALSE(BrowserThread::IsThreadInitialized(BrowserThread::UI));
    EXPECT_FALSE(BrowserThread::IsThreadInitialized(BrowserThread::IO));
  }
}

TEST_F(ContentMainTest, ChildProcessTypesGetTheirClientAndEndCleanly) {
  struct ChildCase {
    std::string type;
    std::string client_hook;  // empty: the type has no client
    int exit_code;
  };
  const ChildCase cases[] = {
      {"renderer", "CreateContentRendererClient", 0},
      {"utility", "CreateContentUtilityClient", 0},
      {"zygote", "", 0},
      {"no-such-type", "", 1},
  };
  for (const ChildCase& test_case : cases) {
    SCOPED_TRACE(test_case.type);
    SetCommandLine({"/opt/app/kestrane", "--type=" + test_case.type});
    RecordingDelegate delegate;
    EXPECT_EQ(ContentMain(ContentMainParams(&delegate)), test_case.exit_code);

    std::vector<std::string> expected = kStartupHooks;
    expected.push_back("SandboxInitialized(" + test_case.type + ")");
    expected.push_back("RunProcess(" + test_case.type + ")");
    expected.push_back("ShouldCreateFeatureList(child)");
    expected.push_back("ShouldLockSchemeRegistry(child)");
    if (!test_case.client_hook.empty()) expected.push_back(test_case.client_hook);
    EXPECT_THAT(delegate.log, ElementsAreArray(expected));
  }
}

TEST_F(ContentMainTest, ChildProcessLocksTheSchemesTheContentClientAdded) {
  SetCommandLine({"/opt/app/kestrane", "--type=renderer"});
  RecordingDelegate delegate;
  EXPECT_EQ(ContentMain(ContentMainParams(&delegate)), 0);
  EXPECT_TRUE(delegate.renderer_registry_locked);
  EXPECT_THAT(delegate.renderer_schemes, ElementsAre("app"));
}

constexpr base::Feature kFeatureOn{"FeatureOn", base::FEATURE_DISABLED_BY_DEFAULT};
constexpr base::Feature kFeatureOff{"FeatureOff", base::FEATURE_ENABLED_BY_DEFAULT};

TEST_F(ContentMainTest, EngineBuildsTheFeatureListOnlyWhenTheDelegateLeavesItToTheEngine) {
  // The recording delegate leaves it to the engine in children and builds its own in the main process.
  SetCommandLine(
      {"/opt/app/kestrane", "--type=utility", "--enable-features=FeatureOn", "--disable-features=FeatureOff"});
  {
    RecordingDelegate delegate;
    ContentMain(ContentMainParams(&delegate));
  }
  ASSERT_NE(base::FeatureList::GetInstance(), nullptr);
  EXPECT_TRUE(base::FeatureList::IsEnabled(kFeatureOn));
  EXPECT_FALSE(base::FeatureList::IsEnabled(kFeatureOff));

  base::FeatureList::ClearInstanceForTesting();
  SetCommandLine({"/opt/app/kestrane", "--enable-features=FeatureOn"});
  {
    RecordingDelegate delegate({"PostEarlyInitialization", 1});
    ContentMain(ContentMainParams(&delegate));
  }
  EXPECT_EQ(base::FeatureList::GetInstance(), nullptr);
}

TEST_F(ContentMainTest, DelegateWithoutClientsGetsTheEngineDefaults) {
  // A relauncher-like delegate: handles its own process type and never needs a client.
  class OwnTypeDelegate : public ContentMainDelegate {
   public:
    std::variant<int, ContentMainParams> RunProcess(const std::string& process_type,
                                                    ContentMainParams params) override {
      saw_content_client = GetContentClient() != nullptr;
      if (process_type == "helper") return 42;
      return params;
    }
    bool saw_content_client = false;
  };
  SetCommandLine({"/opt/app/kestrane", "--type=helper"});
  OwnTypeDelegate delegate;
  EXPECT_EQ(ContentMain(ContentMainParams(&delegate)), 42);
  EXPECT_TRUE(delegate.saw_content_client);
  EXPECT_EQ(GetContentClient(), nullptr);
}

}  // namespace
}  // namespace content
