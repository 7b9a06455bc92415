/*
 * Checks which switches the browser client adds to child command lines, and what it hears and
 * remembers about the processes behind them. The shared fixture installs process-wide state before
 * each test (command line, UI task runner, path overrides, environment variables) and takes it
 * back afterwards. Several tests hand a command line straight to the client; one launches a real
 * child, a recorder program whose written arguments and exit code are then compared. The others
 * cover the page noted for each process, the render-process observers, the locale copy of each
 * thread and the user agent.
 */
#include "src/browser/browser_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/process/command_line.h"
#include "engine/base/strings/string_split.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/child_process_launcher.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/common/content_client.h"
#include "engine/content/common/scheme_registry.h"
#include "engine/crash/annotation.h"
#include "engine/crash/crash_report_reader.h"
#include "engine/crash/crash_reporter_client.h"
#include "engine/crash/crash_reporting.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/render_process_observer.h"
#include "src/runtime/application_identity.h"
#include "src/runtime/default_user_agent.h"
#include "src/runtime/path_keys.h"
#include "src/runtime/path_provider.h"

namespace browser {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using SwitchMap = std::map<std::string, std::string>;

// The recorder program takes its instructions from the environment it inherits: the file for its
// arguments and the code to exit with. Both must therefore be set before a child is launched.
constexpr char kArgvFileVariable[] = "CHILD_ARGV_RECORDER_FILE";
constexpr char kExitCodeVariable[] = "CHILD_ARGV_RECORDER_EXIT_CODE";

// The main process as a child launch sees it: its own command line, the UI thread, the user-data directory,
// the engine's scheme registry and the child-process executable (the argument recorder).
class BrowserClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three of the copied switches, and two that are not copied.
    const char* const argv[] = {"/usr/bin/kestrane",    "--privileged-standard=app,docs", "--privileged-cors=app",
                                "--enable-sandbox",     "--privileged-code-cache=app",    "--enable-logging",
                                "--user-data-dir=/else"};
    // An earlier command line would otherwise still be in force for the whole process, and the
    // client copies switches from whichever one is current.
    base::CommandLine::Reset();
    ASSERT_TRUE(base::CommandLine::Init(std::size(argv), argv));
    // The test's own thread plays the UI thread: tasks posted to it run whenever a test spins a
    // RunLoop.
    content::BrowserThread::SetTaskRunnerForThread(content::BrowserThread::UI, executor_.task_runner());
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    // The name contains a blank, so the launch test also shows that such a path reaches the child
    // as one argument.
    user_data_dir_ = temp_dir_.GetPath().Append("user data");
    ASSERT_TRUE(base::PathService::Override(runtime::DIR_USER_DATA, user_data_dir_));
    // The launcher and the client's program check both go by this key. Overriding it puts the
    // recorder in place of the real child program and keeps the check satisfied.
    ASSERT_TRUE(base::PathService::Override(base::FILE_CHILD_PROCESS_EXE, base::FilePath(CHILD_ARGV_RECORDER_PATH)));
    argv_file_ = temp_dir_.GetPath().Append("argv.txt");
    setenv(kArgvFileVariable, argv_file_.value().c_str(), 1);
    // A variable inherited from the surrounding shell would add the profiling switch to renderers
    // and upset the expected lists.
    unsetenv(kProfileInitScriptsVariable);
  }
  void TearDown() override {
    // Environment, path overrides, task runner and command line all belong to the process, so
    // whatever stayed behind would leak into the next test. The UI runner is also taken back here
    // because executor_ is destroyed with the fixture.
    unsetenv(kArgvFileVariable);
    unsetenv(kExitCodeVariable);
    unsetenv(kProfileInitScriptsVariable);
    base::PathService::RemoveOverrideForTesting(base::FILE_CHILD_PROCESS_EXE);
    base::PathService::RemoveOverrideForTesting(runtime::DIR_USER_DATA);
    content::BrowserThread::SetTaskRunnerForThread(content::BrowserThread::UI, nullptr);
    base::CommandLine::Reset();
  }

  // The switches a child of `type` ends up with.
  SwitchMap ChildSwitches(const std::string& type, int child_process_id) {
    base::CommandLine command_line = content::ChildProcessLauncher::MakeChildCommandLine(type);
    client_.AddChildProcessSwitches(&command_line, child_process_id);
    // Turning the switches into a map gives up their order and the program path. Tests that care
    // about order read argv() or the recorder's file instead.
    return SwitchMap(command_line.GetSwitches().begin(), command_line.GetSwitches().end());
  }

  // As the first member it is destroyed last, after the client and the temporary directory.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  base::FilePath user_data_dir_;
  base::FilePath argv_file_;
  BrowserClient client_;
};

TEST_F(BrowserClientTest, ChildSwitchesFollowTheChildsType) {
  const std::string user_data = user_data_dir_.value();
  // These four of the process's own switches travel to the child. enable-logging stays behind, and
  // the /else given for user-data-dir is superseded by the directory of the path service.
  const SwitchMap copied = {{"privileged-standard", "app,docs"},
                            {"privileged-cors", "app"},
                            {"enable-sandbox", ""},
                            {"privileged-code-cache", "app"}};
  // insert() would keep the first value for a key present in both maps; the maps joined here share
  // no key, so the result is a plain union.
  auto with = [](SwitchMap switches, const SwitchMap& more) {
    switches.insert(more.begin(), more.end());
    return switches;
  };
  struct SwitchCase {
    std::string type;
    std::vector<std::string> service_worker_schemes;
    bool profile_variable;
    SwitchMap expected;
  };
  // Utility and renderer children get the copied switches; gpu-process and ppapi get only the
  // directory, and zygote nothing beyond its type. The scheme list is joined with commas, so
  // {"app", "docs"} becomes "app,docs", and an empty list adds no switch. The profiling variable
  // matters to renderers alone.
  const SwitchCase cases[] = {
      {"utility",
       {"app", "docs"},
       true,
       with(copied, {{"type", "utility"}, {"user-data-dir", user_data}, {"service-worker-schemes", "app,docs"}})},
      {"utility", {}, false, with(copied, {{"type", "utility"}, {"user-data-dir", user_data}})},
      // No live host has this id: the engine's list stays out, the renderer-only switches come.
      {"renderer",
       {"app"},
       true,
       with(copied, {{"type", "renderer"}, {"user-data-dir", user_data}, {"profile-kestrane-init", ""}})},
      {"renderer", {"app"}, false, with(copied, {{"type", "renderer"}, {"user-data-dir", user_data}})},
      {"gpu-process", {"app"}, true, {{"type", "gpu-process"}, {"user-data-dir", user_data}}},
      {"ppapi", {"app"}, true, {{"type", "ppapi"}, {"user-data-dir", user_data}}},
      {"zygote", {"app"}, true, {{"type", "zygote"}}},
  };
  for (const SwitchCase& test_case : cases) {
    SCOPED_TRACE(test_case.type + (test_case.profile_variable ? " with" : " without") + " the variable, " +
                 std::to_string(test_case.service_worker_schemes.size()) + " schemes");
    // A new registry for each round keeps the schemes of one case out of the next.
    content::SchemeRegistry registry;
    registry.MutableSchemes().service_worker_schemes = test_case.service_worker_schemes;
    if (test_case.profile_variable) {
      setenv(kProfileInitScriptsVariable, "", 1);
    } else {
      unsetenv(kProfileInitScriptsVariable);
    }
    EXPECT_EQ(ChildSwitches(test_case.type, 424242), test_case.expected);
  }
}

TEST_F(BrowserClientTest, AChildWithoutAKnownUserDataDirectoryGoesWithoutTheSwitch) {
  // A regular file where the directory would be created: the key does not resolve.
  const base::FilePath file = temp_dir_.GetPath().Append("a-file");
  ASSERT_TRUE(base::WriteFile(file, "x"));
  // With the fixture's override gone, the key has to be worked out by the path provider registered
  // below, which starts from the application-data directory, now a regular file.
  base::PathService::RemoveOverrideForTesting(runtime::DIR_USER_DATA);
  ASSERT_TRUE(base::PathService::Override(base::DIR_APP_DATA, file));
  runtime::RegisterPathProvider();
  EXPECT_EQ(ChildSwitches("gpu-process", 1), (SwitchMap{{"type", "gpu-process"}}));
  // TearDown() takes back only the two keys set in SetUp(), so the application-data override made
  // here has to be cleared here.
  base::PathService::ResetForTesting();
}

// Writes reports into one folder, as the runtime's own client does into the crash-dump directory.
class ReportsIntoFolder : public crash::CrashReporterClient {
 public:
  explicit ReportsIntoFolder(base::FilePath folder) : folder_(std::move(folder)) {}
  void GetProductNameAndVersion(std::u16string* product_name, std::u16string* version) override {
    *product_name = u"Kestrane";
    *version = u"0";
  }
  // Returning true says that `location` was filled in. The test lists the same folder afterwards
  // to find the report.
  bool GetCrashDumpLocation(base::FilePath* location) override {
    *location = folder_;
    return true;
  }
  // Uploading is turned off, so the report stays on disk for the test to read.
  bool GetUploadToServer() override { return false; }
  bool IsUploadDisabled() override { return true; }
  bool GetSecondUploadFlag() override { return false; }
  bool GetThirdUploadFlag() override { return false; }
  void GetUploadUrl(std::string* url) override { url->clear(); }
  void GetProcessAnnotations(std::map<std::string, std::string>* /*annotations*/) override {}
  bool EnableCrashReportingForProcess(std::string_view /*process_type*/) override { return true; }

 private:
  base::FilePath folder_;
};

TEST_F(BrowserClientTest, ChildProgramOtherThanTheChildProcessExecutableStopsTheProcessWithBothPathsReported) {
  const base::FilePath other_program = temp_dir_.GetPath().Append("other-program");
  // The program is a real file, so that its absolute path can be resolved both for the crash key
  // and for the comparison at the end.
  ASSERT_TRUE(base::WriteFile(other_program, ""));
  const base::FilePath dumps = temp_dir_.GetPath().Append("dumps");
  // Built by hand, because MakeChildCommandLine() would put in the expected executable and the
  // check would pass.
  base::CommandLine command_line(other_program);
  command_line.AppendSwitchASCII("type", "renderer");

  // The block runs in a separate process that the death test creates. Crash reporting is thus
  // never switched on in the test process itself, and the report has to come back through the
  // folder on disk. The pattern is matched against what the dying process wrote to stderr.
  EXPECT_DEATH(
      {
        static ReportsIntoFolder reporter(dumps);
        crash::SetCrashReporterClient(&reporter);
        CHECK(crash::InitializeCrashReporting(/*initial_client=*/true, ""));
        client_.AddChildProcessSwitches(&command_line, 1);
      },
      "would run .*/other-program instead of the child-process executable .*/child_argv_recorder");

  const std::vector<base::FilePath> reports = crash::ListCrashReports(dumps);
  // An ASSERT, because the next line reads the first element.
  ASSERT_EQ(reports.size(), 1u);
  const std::optional<crash::CrashReport> report = crash::ReadCrashReport(reports[0]);
  ASSERT_TRUE(report);
  // The keys hold absolute paths, so the expected values go through MakeAbsoluteFilePath() as well
  // before they are compared.
  EXPECT_EQ(report->crash_keys.at(kExpectedChildProgramCrashKey),
            base::MakeAbsoluteFilePath(base::FilePath(CHILD_ARGV_RECORDER_PATH)).value());
  EXPECT_EQ(report->crash_keys.at(kActualChildProgramCrashKey), base::MakeAbsoluteFilePath(other_program).value());
}

TEST_F(BrowserClientTest, TheCheckLeavesNoCrashKeysBehindWhenThePathsAgree) {
  // The command line names the overridden executable, so the check passes. Both keys must then be
  // unset, or a later crash for some other reason would carry two paths that have nothing to do
  // with it.
  ChildSwitches("renderer", 1);
  EXPECT_EQ(crash::AnnotationList::FindSet(kExpectedChildProgramCrashKey), nullptr);
  EXPECT_EQ(crash::AnnotationList::FindSet(kActualChildProgramCrashKey), nullptr);
}

TEST_F(BrowserClientTest, ChildProgramReachedThroughALinkPassesTheCheck) {
  const base::FilePath link = temp_dir_.GetPath().Append("child-link");
  ASSERT_EQ(symlink(CHILD_ARGV_RECORDER_PATH, link.value().c_str()), 0);
  ASSERT_TRUE(base::PathService::Override(base::FILE_CHILD_PROCESS_EXE, link));
  // A mismatch would stop the process inside ChildSwitches(), so getting a result at all is the
  // real check here.
  EXPECT_EQ(ChildSwitches("gpu-process", 1).count("type"), 1u);
}

TEST_F(BrowserClientTest, FrameNoticesKeepThePageAndTheSubFrameStateOfEachProcess) {
  // Two addresses serve as page identities. No WebContents lives there, so the pointers may be
  // stored and compared but never followed.
  int page_a_storage = 0, page_b_storage = 0;
  auto* page_a = reinterpret_cast<content::WebContents*>(&page_a_storage);
  auto* page_b = reinterpret_cast<content::WebContents*>(&page_b_storage);
  struct Notice {
    content::WebContents* page;
    int process_id;
    bool has_parent;
  };
  struct NoticeCase {
    Notice notice;
    // The state of processes 5, 7 and 9 afterwards.
    std::vector<content::WebContents*> pages;
    std::vector<bool> sub_frames;
  };
  // All rows act on one client and build on each other, so their order matters. Process 9, for
  // example, holds a sub-frame of page_b after the second notice and the main frame of page_a
  // after the fifth. A process not yet noted gives a null page and false, and the last row returns
  // process 5 to that state with a null page.
  const NoticeCase cases[] = {
      {{page_a, 7, false}, {nullptr, page_a, nullptr}, {false, false, false}},
      {{page_b, 9, true}, {nullptr, page_a, page_b}, {false, false, true}},
      {{page_a, 5, true}, {page_a, page_a, page_b}, {true, false, true}},
      // The same process chosen anew: the page is replaced, and a main frame takes it out of the set.
      {{page_b, 7, true}, {page_a, page_b, page_b}, {true, true, true}},
      {{page_a, 9, false}, {page_a, page_b, page_a}, {true, true, false}},
      {{nullptr, 5, false}, {nullptr, page_b, page_a}, {false, true, false}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("after notice " + std::to_string(i));
    const Notice& notice = cases[i].notice;
    client_.NoteFrameProcess(notice.page, notice.process_id, notice.has_parent);
    std::vector<content::WebContents*> pages;
    std::vector<bool> sub_frames;
    // All three processes are read after every notice, so that a change to the wrong one shows up
    // as well.
    for (int id : {5, 7, 9}) {
      pages.push_back(client_.GetPageForProcess(id));
      sub_frames.push_back(client_.IsSubFrameProcess(id));
    }
    EXPECT_EQ(pages, cases[i].pages);
    EXPECT_EQ(sub_frames, cases[i].sub_frames);
  }
}

class ExitRecorder : public content::RenderProcessHostObserver {
 public:
  void OnProcessExited(content::RenderProcessHost* host, const content::ChildProcessTerminationInfo& info) override {
    // The details are stored before the loop is told to quit, so they are there once Run()
    // returns.
    exit_info = info;
    // The closure is null until a test sets it, and running a null callback is not allowed.
    if (quit) quit.Run();
  }
  std::optional<content::ChildProcessTerminationInfo> exit_info;
  base::RepeatingClosure quit;
};

// Counts how often the client hears of one host's process, through the client's own observer methods.
class CountingBrowserClient : public BrowserClient {
 public:
  void OnProcessReady(content::RenderProcessHost* host) override {
    ++ready_count;
    // The call goes on to the base class, so the client's real handling still takes place and only
    // the count is added. The exit method below does the same.
    BrowserClient::OnProcessReady(host);
  }
  void OnProcessExited(content::RenderProcessHost* host, const content::ChildProcessTerminationInfo& info) override {
    ++exit_count;
    BrowserClient::OnProcessExited(host, info);
  }
  int ready_count = 0;
  int exit_count = 0;
};

TEST_F(BrowserClientTest, LaunchedRendererCarriesTheSwitchesAndItsEndReachesTheClient) {
  setenv(kProfileInitScriptsVariable, "1", 1);
  setenv(kExitCodeVariable, "3", 1);
  content::SchemeRegistry registry;
  registry.MutableSchemes().service_worker_schemes = {"app"};
  // A client of its own replaces the fixture's client_ here, since the counts need the subclass.
  CountingBrowserClient client;
  content::ContentClient content_client;
  content_client.set_browser_client(&client);
  // The host is never handed a client; it finds one through the process-wide content client, which
  // is why this has to be installed before the launch.
  content::ContentClient* previous = content::SetContentClient(&content_client);

  // Held by pointer, so that the test can end the host midway and look at what the client still
  // knows.
  auto host = std::make_unique<content::RenderProcessHost>();
  ExitRecorder exit_recorder;
  host->AddObserver(&exit_recorder);
  // Announced twice (the engine may): heard of once.
  client.OnProcessLaunching(host.get());
  host->Init();
  base::RunLoop run_loop;
  exit_recorder.quit = run_loop.QuitClosure();
  // Returns once the exit notice has run the quit closure. By then the child has ended, so its
  // argument file can be read.
  run_loop.Run();

  ASSERT_TRUE(exit_recorder.exit_info);
  // The 3 is the value put into the recorder's exit-code variable above.
  EXPECT_EQ(exit_recorder.exit_info->exit_code, 3);
  // The client was announced to the host twice; had it been registered as an observer each time,
  // both counts would be 2.
  EXPECT_EQ(client.ready_count, 1);
  EXPECT_EQ(client.exit_count, 1);

  // The file holds one argument per line with the program first. Unlike the map from
  // ChildSwitches(), this comparison also fixes the order of the switches.
  std::string contents;
  ASSERT_TRUE(base::ReadFileToString(argv_file_, &contents));
  // The host is live, so the engine's list comes along.
  EXPECT_THAT(
      base::SplitString(contents, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY),
      ElementsAre(CHILD_ARGV_RECORDER_PATH, "--type=renderer", "--user-data-dir=" + user_data_dir_.value(),
                  "--privileged-cors=app", "--privileged-standard=app,docs", "--privileged-code-cache=app",
                  "--enable-sandbox", "--service-worker-schemes=app", "--profile-kestrane-init", "--ipc-channel=3"));

  // The host's end makes the client forget the process.
  const int id = host->GetID();
  // The note is made after the process has exited, so it is the end of the host, not the exit,
  // that has to clear both the page and the sub-frame state.
  int page_storage = 0;
  client.NoteFrameProcess(reinterpret_cast<content::WebContents*>(&page_storage), id, true);
  host.reset();
  EXPECT_EQ(client.GetPageForProcess(id), nullptr);
  EXPECT_FALSE(client.IsSubFrameProcess(id));

  // The client and the content client are locals, so the process-wide pointer must let go of them
  // before they are destroyed.
  content::SetContentClient(previous);
}

// Adds one switch to every renderer and notes what it hears.
class RecordingRenderProcessObserver : public RenderProcessObserver {
 public:
  void AddRendererSwitches(base::CommandLine* command_line) override {
    command_line->AppendSwitchASCII("added-by-observer", "yes");
  }
  void OnRenderProcessReady(content::RenderProcessHost* host) override { heard.push_back("ready"); }
  void OnRenderProcessExited(content::RenderProcessHost* host,
                             const content::ChildProcessTerminationInfo& info) override {
    // The exit code becomes part of the text, so one list shows the order of the notices and the
    // details passed along.
    heard.push_back("exited " + std::to_string(info.exit_code));
  }
  std::vector<std::string> heard;
};

TEST_F(BrowserClientTest, TheRootObjectsRenderProcessObserversHearOfEveryRendererWhileItLives) {
  auto process_object = std::make_unique<BrowserProcessObject>();
  RecordingRenderProcessObserver observer;
  // The list refers to a local that is declared after the root object and would be destroyed
  // before it. The reset() further down ends the root object while the observer still exists.
  process_object->render_process_observers().AddObserver(&observer);
  // The client gets a weak pointer: it does not keep the root object alive and can tell when it
  // has gone.
  client_.SetBrowserProcessObject(process_object->GetWeakPtr());
  content::SchemeRegistry registry;
  // Renderers only; in the place of the application path, before the profiling switch.
  setenv(kProfileInitScriptsVariable, "", 1);
  // ChildSwitches() would lose the order, and the order is the point here, so the command line is
  // built directly.
  base::CommandLine renderer = content::ChildProcessLauncher::MakeChildCommandLine("renderer");
  client_.AddChildProcessSwitches(&renderer, 1);
  const base::CommandLine::StringVector argv = renderer.argv();
  // Only the last two arguments are compared; the switches before them are covered by the other
  // tests.
  EXPECT_THAT(std::vector<std::string>(argv.end() - 2, argv.end()),
              ElementsAre("--added-by-observer=yes", "--profile-kestrane-init"));
  for (const char* type : {"utility", "gpu-process", "zygote"}) {
    EXPECT_EQ(ChildSwitches(type, 1).count("added-by-observer"), 0u) << type;
  }

  // What the client hears of a renderer host reaches the observers.
  content::RenderProcessHost host;
  // The notices are delivered by hand. This host is never started, so no process is involved and
  // the code 4 comes from the info filled in below.
  client_.OnProcessReady(&host);
  content::ChildProcessTerminationInfo info;
  info.exit_code = 4;
  client_.OnProcessExited(&host, info);
  EXPECT_THAT(observer.heard, ElementsAre("ready", "exited 4"));

  // Once the root object has gone, nothing is passed on and nothing is added.
  process_object.reset();
  // The weak pointer is null by now. The call has to pass without reaching the observer, whose
  // list must still hold the two earlier notices and no third.
  client_.OnProcessReady(&host);
  EXPECT_EQ(ChildSwitches("renderer", 1).count("added-by-observer"), 0u);
  EXPECT_THAT(observer.heard, ElementsAre("ready", "exited 4"));
}

}  // namespace
}  // namespace browser

namespace browser {
namespace {

// The I/O thread's copy follows through a task on that thread; before the thread runs it is written at once.
TEST_F(BrowserClientTest, EachThreadReadsItsOwnCopyOfTheApplicationLocale) {
  // No I/O task runner is registered yet, so both copies are written during this call. The first
  // io_locale() result shows it: that thread starts only afterwards and still reads fr-CA.
  BrowserClient::StoreApplicationLocale("fr-CA");
  EXPECT_EQ(BrowserClient::LocaleForCurrentThread(), "fr-CA");

  base::Thread io("IoThread");
  io.Start();
  // From here on a store has to reach the I/O copy through a task on this runner.
  content::BrowserThread::SetTaskRunnerForThread(content::BrowserThread::IO, io.task_runner());
  // The read runs on the I/O thread and its reply quits the loop on this one. The task writes
  // through a pointer to a local variable, which stays valid because Run() does not return before
  // the reply.
  auto io_locale = [&io] {
    std::string locale;
    base::RunLoop run_loop;
    io.task_runner()->PostTaskAndReply(
        base::BindOnce([](std::string* out) { *out = BrowserClient::LocaleForCurrentThread(); }, &locale),
        run_loop.QuitClosure());
    run_loop.Run();
    return locale;
  };
  EXPECT_EQ(io_locale(), "fr-CA");
  // The store posts its task before io_locale() posts the read. Both go to the same thread and run
  // in order, so the read finds "de" without any further waiting.
  BrowserClient::StoreApplicationLocale("de");
  EXPECT_EQ(BrowserClient::LocaleForCurrentThread(), "de");
  EXPECT_EQ(io_locale(), "de");
  // The runner is withdrawn before the thread stops, so nothing can be posted to a thread that has
  // ended. TearDown() takes back only the UI runner.
  content::BrowserThread::SetTaskRunnerForThread(content::BrowserThread::IO, nullptr);
  io.Stop();
}

TEST_F(BrowserClientTest, TheUserAgentIsTheOverrideOrTheDefault) {
  // Built from the same runtime name and version that the application reports, so the expectation
  // follows them when they change.
  const std::string default_agent =
      runtime::BuildDefaultUserAgent(runtime::GetApplicationName(), runtime::GetApplicationVersion());
  EXPECT_EQ(client_.GetUserAgent(), default_agent);
  client_.SetUserAgent("Agent/1");
  EXPECT_EQ(client_.GetUserAgent(), "Agent/1");
  client_.SetUserAgent("");
  EXPECT_EQ(client_.GetUserAgent(), default_agent);
  // Called without an instance, so an override set on client_ plays no part in it.
  EXPECT_TRUE(BrowserClient::ProductToken().ends_with("6613.186"));
}

}  // namespace
}  // namespace browser
