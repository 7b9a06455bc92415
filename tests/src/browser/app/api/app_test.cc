/*
 * Runs the script-facing app object against a live script context, driving it from script on one
 * side and through the application object's notifications on the other. Script listeners append to
 * a global `log` array, and the expectations read that array back as joined text, so the order of
 * events is checked along with their values. The application object is owned by a browser process
 * object that must exist before the module is loaded and must outlast the script isolate. Path
 * overrides, the feature list, the content client and the UI task runner are process-wide, so a
 * test or fixture that sets one also puts it back. The second fixture adds real child processes
 * and the GPU data manager, and waits on counted notifications instead of on time.
 */
#include "src/browser/app/api/app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/feature_list.h"
#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/content/browser/browser_child_process_host.h"
#include "engine/content/browser/browser_child_process_observer.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/gpu_data_manager.h"
#include "engine/content/common/content_client.h"
#include "src/binding/event_emitter_template.h"
#include "src/browser/app/api/locale_country_code.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/browser_process_object.h"
#include "src/runtime/application_shutdown.h"
#include "src/runtime/packaged_application.h"
#include "src/runtime/path_keys.h"
#include "tests/src/browser/recording_exit_code_slot.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/child_launch_test.h"
#include "tests/support/scoped_environment_variable.h"

namespace api {
namespace {

using testing_support::ScopedEnvironmentVariable;

// Each test gets a fresh isolate, process object and path service. The module isn't loaded here,
// so a test can set locales or call App::Get() first and then call LoadModule() itself.
class AppTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the lines below would run on an isolate that may not have been set up.
    if (HasFatalFailure()) return;
    base::PathService::ResetForTesting();
    // With a slot that takes the code, app.exit() goes through the normal shut-down. With no slot,
    // Exit() ends the whole process at once, and the test run with it.
    application_->SetExitCodeSlot(&exit_code_slot_);
    // Has to come before LoadModule(): the app object is expected to be an instance of this very
    // EventEmitter, the one that `require('events')` gives to script.
    binding::SetEventEmitterPrototype(
        isolate(), Run("require('events').EventEmitter.prototype").ToLocalChecked().As<v8::Object>());
    // The array each listener writes to. It is made before the module is loaded, so a test can
    // also show that nothing was logged up to then.
    Run("globalThis.log = [];");
  }

  void TearDown() override {
    // As in the main process: the app object and the ready promise go with the isolate, the root object (with
    // the application object) after it.
    BindingTest::TearDown();
    // From here on `application_` points to a destroyed object. The exit code slot is a plain
    // member of the fixture and so still outlives the application object that was given its
    // address.
    process_object_.reset();
    base::PathService::ResetForTesting();
  }

  // What the module's initialiser exports, also set as the global `exports`, and its app object as `app`.
  v8::Local<v8::Object> LoadModule() {
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    // The module fills in the object passed to it, so a second call with another object exports
    // the same app again and doesn't make a new one.
    InitializeAppModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("exports", exports);
    Run("globalThis.app = exports.app;");
    return exports;
  }

  // Records each of these events as "<name>" or "<name>:<first value>".
  void RecordLifeCycleEvents() {
    // Only the first value after the event object is logged, as JSON: `ready` with an empty
    // dictionary becomes "ready:{}" and `quit` with code 0 becomes "quit:0". An event that arrives
    // without a working preventDefault adds an extra entry, which breaks the expected text of any
    // test that compares the log.
    Run(R"(
      for (const name of ['will-finish-launching', 'ready', 'before-quit', 'will-quit', 'quit',
                          'window-all-closed']) {
        app.on(name, (event, ...values) => {
          if (!(event instanceof Object) || typeof event.preventDefault !== 'function') log.push('no event object');
          log.push(values.length ? `${name}:${JSON.stringify(values[0])}` : name);
        });
      }
    )");
  }

  // Declared ahead of `application_`, whose initialiser dereferences it. Members are initialised
  // in order of declaration, so swapping the two would read a null pointer.
  std::unique_ptr<browser::BrowserProcessObject> process_object_ = std::make_unique<browser::BrowserProcessObject>();
  browser::BrowserApplication* const application_ = process_object_->application();
  browser::RecordingExitCodeSlot exit_code_slot_;
};

TEST_F(AppTest, TheModuleExportsOneEmitterObjectTheSameEachTime) {
  v8::Local<v8::Object> exports = LoadModule();
  // Beside the object, the init script's check of the user-data folder.
  EXPECT_EQ(RunToString("Object.keys(exports).join()"), "app,checkUserDataDirectory");
  EXPECT_EQ(RunToString("typeof exports.checkUserDataDirectory"), "function");
  EXPECT_TRUE(RunToBool("app instanceof require('events').EventEmitter"));
  EXPECT_EQ(RunToString("app.constructor.name"), "App");
  // A second, separate exports object: only the identity of the app inside it is compared, which
  // shows that script has one wrapper per app object.
  v8::Local<v8::Object> again = v8::Object::New(isolate());
  InitializeAppModule(again, v8::Undefined(isolate()), context(), nullptr);
  SetGlobal("again", again);
  EXPECT_TRUE(RunToBool("again.app === app"));
  EXPECT_EQ(App::Get(), App::Get());
  (void)exports;
}

// getOwnPropertyNames lists string keys in the order of their creation, so this text pins the
// order of the bindings as well as their names. It also shows that the members sit on the app
// object itself and not on its prototype. A member that is added, moved or renamed has to change
// here too.
TEST_F(AppTest, MembersInBindingOrder) {
  LoadModule();
  EXPECT_EQ(
      RunToString("Object.getOwnPropertyNames(app).join()"),
      "quit,exit,focus,getVersion,setVersion,getName,setName,isReady,whenReady,addRecentDocument,"
      "clearRecentDocuments,setAppUserModelId,isDefaultProtocolClient,setAsDefaultProtocolClient,"
      "removeAsDefaultProtocolClient,getApplicationInfoForProtocol,getApplicationNameForProtocol,"
      "setBadgeCount,getBadgeCount,getLoginItemSettings,setLoginItemSettings,isEmojiPanelSupported,"
      "setAboutPanelOptions,"
      "showAboutPanel,showEmojiPanel,setUserTasks,getJumpListSettings,setJumpList,isPackaged,setAppPath,"
      "getAppPath,setPath,getPath,setAppLogsPath,setActivityType,getLocale,getEngineFeatureOverrides,"
      "getSystemLocale,getLocaleCountryCode,hasSingleInstanceLock,requestSingleInstanceLock,"
      "releaseSingleInstanceLock,relaunch,isAccessibilitySupportEnabled,setAccessibilitySupportEnabled,"
      "disableHardwareAcceleration,disableDomainBlockingFor3DAPIs,getFileIcon,getAppMetrics,"
      "getGPUFeatureStatus,getGPUInfo,runningWithElevatedRights,userAgentFallback,configureHostResolver,enableSandbox,"
      "setProxy,resolveProxy");
}

// The whole life cycle without a window: `ready` carries the launch information and `quit` the
// exit code, 0 as no other was set. The two launch events and the three quit events make the five
// entries that are counted at the end.
TEST_F(AppTest, LaunchThenQuitEmitsTheLifeCycleEventsInOrder) {
  LoadModule();
  RecordLifeCycleEvents();
  application_->NotifyWillFinishLaunching();
  application_->DidFinishLaunching(base::Value::Dict());
  EXPECT_TRUE(RunToBool("app.isReady()"));
  EXPECT_FALSE(runtime::HasApplicationShutDown());
  Run("app.quit()");
  EXPECT_EQ(RunToString("log.join(' ')"), "will-finish-launching ready:{} before-quit will-quit quit:0");
  EXPECT_TRUE(application_->IsShutdown());
  // The runtime core's start-up spin asks the same.
  EXPECT_TRUE(runtime::HasApplicationShutDown());
  // A second quit after the shut-down asks nobody.
  Run("app.quit()");
  // Still the five entries from before, so the second quit added none.
  EXPECT_EQ(RunToNumber("log.length"), 5);
}

// Walks through the two points where a quit can be stopped, one after the other, and then lets one
// through. Each attempt must begin again at before-quit, even when the last one got as far as
// will-quit.
TEST_F(AppTest, AVetoedQuitKeepsRunningAndALaterQuitAsksAgain) {
  LoadModule();
  RecordLifeCycleEvents();
  application_->DidFinishLaunching(base::Value::Dict());
  // The vetoing listener is registered after the recording one, so the event is logged before it
  // is prevented. Because it is added with `once`, it is gone by the next quit and doesn't need
  // removing.
  Run("log.length = 0; app.once('before-quit', (event) => event.preventDefault());");
  Run("app.quit()");
  EXPECT_EQ(RunToString("log.join(' ')"), "before-quit");
  EXPECT_FALSE(application_->IsShutdown());

  // This time before-quit passes and will-quit is stopped, so two entries appear and `quit`
  // doesn't follow.
  Run("log.length = 0; app.once('will-quit', (event) => event.preventDefault());");
  Run("app.quit()");
  EXPECT_EQ(RunToString("log.join(' ')"), "before-quit will-quit");
  EXPECT_FALSE(application_->IsShutdown());

  Run("log.length = 0; app.quit()");
  EXPECT_EQ(RunToString("log.join(' ')"), "before-quit will-quit quit:0");
  EXPECT_TRUE(application_->IsShutdown());
}

// Neither before-quit nor will-quit is emitted for exit(), so no listener gets the chance to
// prevent it.
TEST_F(AppTest, ExitSkipsBothVetoes) {
  LoadModule();
  RecordLifeCycleEvents();
  application_->DidFinishLaunching(base::Value::Dict());
  Run("log.length = 0; app.exit(7);");
  // The slot receives the code exactly once.
  EXPECT_EQ(exit_code_slot_.codes(), (std::vector<int>{7}));
  // The quit event carries the code the slot holds.
  EXPECT_EQ(RunToString("log.join(' ')"), "quit:7");
}

// App::Get() makes the native object without any script wrapper. Launch and quit must get through
// in that state, with no emitter to call and no listener to ask.
TEST_F(AppTest, NothingIsEmittedBeforeTheModuleIsLoaded) {
  App* app = App::Get();
  // The notifications reach the object, which has no wrapper to emit on: nothing prevents the quit.
  application_->DidFinishLaunching(base::Value::Dict());
  application_->Quit();
  EXPECT_TRUE(application_->IsShutdown());
  // Loaded now (so that the object goes with this isolate), the same object is exported.
  LoadModule();
  EXPECT_EQ(app, App::Get());
  // Events that happened before loading aren't kept and replayed to the module.
  EXPECT_EQ(RunToNumber("log.length"), 0);
}

// Asks for the promise before launch and looks at it from inside a `ready` listener. The inspected
// text "Promise { undefined }" is that of a promise already resolved with undefined; a waiting one
// would print as pending. The `then` callback comes second because promise reactions run as
// microtasks, after the listener that is running has returned.
TEST_F(AppTest, TheReadyPromiseIsOneObjectResolvedBeforeTheReadyListenersRun) {
  LoadModule();
  Run(R"(
    globalThis.promise = app.whenReady();
    if (app.whenReady() !== promise) log.push('another promise');
    app.on('ready', () => log.push(`ready with ${require('util').inspect(promise)}`));
    promise.then(() => log.push('then'));
  )");
  application_->DidFinishLaunching(base::Value::Dict());
  // Gives the promise reaction its turn, so that the "then" entry is in the log before it is read.
  RunPendingTasks();
  EXPECT_EQ(RunToString("log.join(' / ')"), "ready with Promise { undefined } / then");
  EXPECT_TRUE(RunToBool("app.whenReady() === promise"));
}

// The defaults are read first and compared later, so the test doesn't depend on what they are. An
// empty string acts as a reset, not as an empty name or version.
TEST_F(AppTest, NameAndVersionFallBackToTheDefaults) {
  LoadModule();
  const std::string default_name = RunToString("app.getName()");
  const std::string default_version = RunToString("app.getVersion()");
  Run("app.setName('Hello'); app.setVersion('1.2.3');");
  EXPECT_EQ(RunToString("app.getName() + ' ' + app.getVersion()"), "Hello 1.2.3");
  Run("app.setName(''); app.setVersion('');");
  EXPECT_EQ(RunToString("app.getName()"), default_name);
  EXPECT_EQ(RunToString("app.getVersion()"), default_version);
  // A number isn't turned into a string: the conversion fails and the setter isn't reached.
  EXPECT_EQ(RunExpectingException("app.setName(5)"),
            "TypeError: Argument at index 0 could not be converted from number");
}

// Members that belong to App check their receiver and throw, whereas those of the application
// object work with any receiver.
TEST_F(AppTest, AppMembersRefuseAReceiverOfAnotherClass) {
  LoadModule();
  // Three ways to get the receiver wrong: a plain object, an object that merely inherits from the
  // app, and an accessor's getter taken off the app. The second finds getAppPath through its
  // prototype chain and is still refused, so inheriting from the app isn't enough.
  for (const char* call : {"app.getPath.call({}, 'temp')", "app.getAppPath.call(Object.create(app))",
                           "Object.getOwnPropertyDescriptor(app, 'isPackaged').get.call({})"}) {
    EXPECT_EQ(RunExpectingException(call),
              "Error: Illegal invocation: receiver of the method is not an instance of App")
        << call;
  }
  // Members of the application object do not look at the receiver.
  EXPECT_EQ(RunToString("typeof app.getName.call({})"), "string");
}

// Script path names map to path service keys, and a value set from script has to be visible to
// native code under the matching key.
TEST_F(AppTest, PathGetterAndSetterGoThroughThePathService) {
  LoadModule();
  // Fixes the temporary folder so that the expected text doesn't depend on the machine's
  // environment.
  ASSERT_TRUE(base::PathService::Override(base::DIR_TEMP, base::FilePath("/scratch")));
  EXPECT_EQ(RunToString("app.getPath('temp')"), "/scratch");

  // Names must match exactly: another case ('Temp'), a shorter name ('user') and a longer one
  // ('userDataX') all fail. A number or a missing argument is a TypeError from argument
  // conversion. A null path gets past the conversion and is then refused like a relative one. The
  // error for an unknown name in setPath differs from the one in getPath, as it doesn't repeat the
  // name.
  struct Case {
    const char* call;
    const char* error;
  } failures[] = {
      {"app.getPath('Temp')", "Error: Failed to get 'Temp' path"},
      {"app.getPath('user')", "Error: Failed to get 'user' path"},
      {"app.getPath('userDataX')", "Error: Failed to get 'userDataX' path"},
      {"app.getPath('')", "Error: Failed to get '' path"},
      {"app.getPath(5)", "TypeError: Argument at index 0 could not be converted from number"},
      {"app.setPath('userData', 'relative/dir')", "Error: Path must be absolute"},
      {"app.setPath('userData', null)", "Error: Path must be absolute"},
      {"app.setPath('nowhere', '/abs')", "Error: Failed to set path"},
      {"app.setPath('userData')", "TypeError: Missing argument at index 1"},
  };
  for (const Case& c : failures) EXPECT_EQ(RunExpectingException(c.call), c.error) << c.call;

  Run("app.setPath('userData', '/data/someone')");
  EXPECT_EQ(RunToString("app.getPath('userData')"), "/data/someone");
  base::FilePath user_data;
  // Reads the value from the native side, to show that setPath changed the path service and not
  // just something getPath returns.
  EXPECT_TRUE(base::PathService::Get(runtime::DIR_USER_DATA, &user_data));
  EXPECT_EQ(user_data.value(), "/data/someone");
}

// Follows one key through each form of the call. Without an argument the result is the user-data
// folder plus "logs", so "/data/app" gives "/data/app/logs"; an absolute path is taken as it
// stands.
TEST_F(AppTest, LogsPathWithoutAnArgumentGoesUnderTheUserData) {
  LoadModule();
  // Looks the key up anew at each call. The "(none)" text lets a failed lookup show up as a
  // readable mismatch.
  auto logs = [] {
    base::FilePath path;
    return base::PathService::Get(runtime::DIR_APP_LOGS, &path) ? path.value() : std::string("(none)");
  };
  // A known starting value, so that an unchanged path can be told from one that was never set.
  ASSERT_TRUE(base::PathService::Override(runtime::DIR_APP_LOGS, base::FilePath("/old/logs")));
  // No user-data directory: nothing changes.
  Run("app.setAppLogsPath()");
  EXPECT_EQ(logs(), "/old/logs");

  ASSERT_TRUE(base::PathService::Override(runtime::DIR_USER_DATA, base::FilePath("/data/app")));
  Run("app.setAppLogsPath()");
  EXPECT_EQ(logs(), "/data/app/logs");
  Run("app.setAppLogsPath('/var/log/app')");
  EXPECT_EQ(logs(), "/var/log/app");
  // What is no path counts as no argument.
  Run("app.setAppLogsPath(undefined)");
  EXPECT_EQ(logs(), "/data/app/logs");
  // The path is first moved to /var/log/app, because otherwise the expected /data/app/logs would
  // already be there from the line before and prove nothing.
  Run("app.setAppLogsPath('/var/log/app'); app.setAppLogsPath(12)");
  EXPECT_EQ(logs(), "/data/app/logs");
  // Null isn't treated like undefined: it counts as a given path, and is refused because it isn't
  // absolute.
  EXPECT_EQ(RunExpectingException("app.setAppLogsPath(null)"), "Error: Path must be absolute");
  EXPECT_EQ(RunExpectingException("app.setAppLogsPath('logs')"), "Error: Path must be absolute");
  // A refused call leaves the former path in place.
  EXPECT_EQ(logs(), "/data/app/logs");
}

// The app counts as unpackaged only when the executable's file name is the runtime's own and the
// variable isn't set. The name is compared without regard to case but as a whole, so
// "kestrane.bin" already counts as packaged. The variable works by being present: "" and "0" force
// a packaged result just as "1" would.
TEST_F(AppTest, PackagedUnlessTheRuntimesOwnExecutableRunsWithoutTheVariable) {
  LoadModule();
  struct Case {
    const char* executable;
    const char* variable;
    bool packaged;
  } cases[] = {
      {"/opt/kestrane/kestrane", nullptr, false},    {"/opt/kestrane/KESTRANE", nullptr, false},
      {"/opt/kestrane/Kestrane", nullptr, false},    {"/opt/hello/hello", nullptr, true},
      {"/opt/kestrane/kestrane.bin", nullptr, true}, {"/opt/kestrane/kestrane", "", true},
      {"/opt/kestrane/kestrane", "0", true},         {"/opt/hello/hello", "1", true},
  };
  for (const Case& c : cases) {
    // An unset variable (nullopt) and one set to the empty string are separate cases: for
    // /opt/kestrane/kestrane the first gives false and the second gives true.
    ScopedEnvironmentVariable variable(runtime::kForcePackagedVariable,
                                       c.variable ? std::optional<std::string>(c.variable) : std::nullopt);
    ASSERT_TRUE(base::PathService::Override(base::FILE_EXE, base::FilePath(c.executable)));
    EXPECT_EQ(RunToBool("app.isPackaged"), c.packaged) << c.executable << " " << (c.variable ? c.variable : "-");
  }
  // Read-only.
  Run("app.isPackaged = 'changed'");
  // The assigned string didn't stick, and the getter still answers with a boolean.
  EXPECT_EQ(RunToString("typeof app.isPackaged"), "boolean");
}

// The application locale can be read before launch, while the system locale throws until
// DidFinishLaunching() has run. Different values, "fr" and "de-AT", make sure the two can't be
// mixed up unnoticed.
TEST_F(AppTest, LocalesComeFromTheBrowserProcessObjectAndTheSystemLocaleOnlyWhenReady) {
  process_object_->SetApplicationLocale("fr");
  process_object_->SetSystemLocale("de-AT");
  LoadModule();
  EXPECT_EQ(RunToString("app.getLocale()"), "fr");
  const std::string error = RunExpectingException("app.getSystemLocale()");
  EXPECT_EQ(error, "Error: app.getSystemLocale() can only be called after app is ready");
  // Pins the length of the message as well. Script sees "Error: " in front, so that part is taken
  // off before counting.
  EXPECT_EQ(error.size() - std::string("Error: ").size(), 59u);
  application_->DidFinishLaunching(base::Value::Dict());
  EXPECT_EQ(RunToString("app.getSystemLocale()"), "de-AT");
}

// The territory is what stands between the underscore and the encoding or modifier: "de_AT.UTF-8"
// gives "AT" and "sr_RS@latin" gives "RS". "es_419" has a three-digit region, which isn't a
// two-letter code, so the answer is empty.
TEST_F(AppTest, CountryCodeIsTheLocalesTwoLetterTerritory) {
  LoadModule();
  struct Case {
    const char* locale;
    const char* country;
  } cases[] = {{"de_AT.UTF-8", "AT"}, {"sr_RS@latin", "RS"}, {"pt_BR", "BR"}, {"es_419.UTF-8", ""}};
  for (const Case& c : cases) {
    // In the POSIX locale rules LC_ALL comes before the other locale variables, so the result
    // doesn't depend on what else the machine has set.
    ScopedEnvironmentVariable all("LC_ALL", c.locale);
    EXPECT_EQ(RunToString("app.getLocaleCountryCode()"), c.country) << c.locale;
  }
  EXPECT_EQ(TerritoryOfPosixLocale("fr"), "");
  EXPECT_EQ(TerritoryOfPosixLocale("C.UTF-8"), "");
  // The key has to be LANG in full: the LANGUAGE line above it starts with the same letters and is
  // passed over, as is the comment line. The quotes around the value are removed.
  EXPECT_EQ(LangOfLocaleFile("# set by the installer\nLANGUAGE=en\nLANG=\"en_GB.UTF-8\"\n"), "en_GB.UTF-8");
  EXPECT_EQ(LangOfLocaleFile("LANG=nl_BE\n"), "nl_BE");
  // A file without a LANG line gives an empty string; LC_ALL isn't used in its place.
  EXPECT_EQ(LangOfLocaleFile("LC_ALL=C\n"), "");
}

// With no switches given, both lists are present and empty. Afterwards each list comes back sorted
// by name, not in the order of the switch: "Zeta,Alpha" is reported as Alpha, Zeta.
TEST_F(AppTest, EngineFeatureOverridesListTheSwitchedFeatures) {
  LoadModule();
  EXPECT_EQ(RunToString("JSON.stringify(app.getEngineFeatureOverrides())"), R"({"enabled":[],"disabled":[]})");
  auto features = std::make_unique<base::FeatureList>();
  features->InitializeFromCommandLine("Zeta,Alpha,Both", "Both,Gamma");  // a name in both is disabled
  base::FeatureList::SetInstance(std::move(features));
  // Called with an undefined receiver to show that this member doesn't look at it.
  EXPECT_EQ(RunToString("JSON.stringify(app.getEngineFeatureOverrides.call(undefined))"),
            R"({"enabled":["Alpha","Zeta"],"disabled":["Both","Gamma"]})");
  // The list is global to the process and would otherwise be seen by later tests.
  base::FeatureList::ClearInstanceForTesting();
}

TEST_F(AppTest, SmallMembers) {
  LoadModule();
  // The expected value comes from the effective user, so the test holds both for root and for an
  // ordinary account.
  EXPECT_EQ(RunToBool("app.runningWithElevatedRights"), geteuid() == 0);
  EXPECT_EQ(RunToNumber("app.getBadgeCount()"), 0);
  EXPECT_EQ(RunToString("typeof app.setActivityType('any')"), "undefined");
  EXPECT_EQ(RunToString("app.getAppPath()"), "");
  Run("app.setAppPath('/apps/hello')");
  EXPECT_EQ(RunToString("app.getAppPath()"), "/apps/hello");
  // The path given from script is also what native callers get.
  EXPECT_EQ(App::Get()->GetAppPath().value(), "/apps/hello");
  Run("app.focus('ignored')");
}

// Records are kept sorted by id with the main process first, as its id is -1. The ids are added as
// 7, 3 and 7 again and must read -1, 3, 7.
TEST_F(AppTest, ProcessRecordsStaySortedWithOnePerId) {
  App* app = App::Get();
  LoadModule();
  // The main process has its record from the start, before any child is known.
  ASSERT_EQ(app->process_metrics().size(), 1u);
  EXPECT_EQ(app->process_metrics()[0].first, App::kMainProcessId);
  EXPECT_EQ(app->process_metrics()[0].second->type, kBrowserProcessType);
  EXPECT_EQ(app->process_metrics()[0].second->process.Pid(), getpid());

  base::Process self = base::Process::Current();
  app->RecordChildProcess(kRendererProcessType, 7, self, "", "");
  app->RecordChildProcess(5, 3, self, "network", "Network Service");
  // Index 2 holds id 7 here, because 3 was sorted in ahead of it. The address is kept only to be
  // compared with that of the record which replaces it.
  const ProcessMetric* first_seven = app->process_metrics()[2].second.get();
  app->RecordChildProcess(kRendererProcessType, 7, self, "", "");
  auto ids = [&] {
    std::vector<int> result;
    for (const auto& [id, record] : app->process_metrics()) result.push_back(id);
    return result;
  };
  EXPECT_EQ(ids(), (std::vector<int>{-1, 3, 7}));
  EXPECT_NE(app->process_metrics()[2].second.get(), first_seven);
  EXPECT_EQ(app->process_metrics()[1].second->service_name, "network");
  EXPECT_EQ(app->process_metrics()[1].second->name, "Network Service");

  // An id without a record is ignored, whether it was never there (4) or has been removed already
  // (the second 7).
  app->RemoveChildProcess(4);
  EXPECT_EQ(ids(), (std::vector<int>{-1, 3, 7}));
  app->RemoveChildProcess(7);
  app->RemoveChildProcess(7);
  EXPECT_EQ(ids(), (std::vector<int>{-1, 3}));
}

// Counts the engine's child-process notifications. Registered after the app object, it hears each one after
// the app object has.
class ChildProcessNotificationCounter : public content::BrowserChildProcessObserver {
 public:
  ChildProcessNotificationCounter() { Add(this); }
  ~ChildProcessNotificationCounter() override { Remove(this); }

  // Runs the UI thread until `count` notifications have been heard in all.
  void RunUntil(int count) {
    // The count is a total since construction, not since this call, so callers pass 1, 2, 3 and so
    // on. If enough has been heard already, no loop is started. A loop ends at each notification
    // and the total is checked again, since one notification needn't be enough.
    while (heard_ < count) {
      base::RunLoop run_loop;
      // Each pass needs its own closure, as a RunLoop can be run only once.
      quit_ = run_loop.QuitClosure();
      run_loop.Run();
    }
    // The loop this closure belongs to is gone. A notification heard between two calls should only
    // raise the count.
    quit_.Reset();
  }

  // The tests count two notifications for each child: one for the launch, and one for its end in
  // whichever of the three ways that is reported.
  void OnChildProcessLaunchedAndConnected(const content::ChildProcessData&) override { Heard(); }
  void OnChildProcessDisconnected(const content::ChildProcessData&) override { Heard(); }
  void OnChildProcessCrashed(const content::ChildProcessData&, const content::ChildProcessTerminationInfo&) override {
    Heard();
  }
  void OnChildProcessKilled(const content::ChildProcessData&, const content::ChildProcessTerminationInfo&) override {
    Heard();
  }

 private:
  void Heard() {
    ++heard_;
    if (quit_) quit_.Run();
  }

  // Never reset, which is why a test with several children keeps a running total of its own.
  int heard_ = 0;
  base::RepeatingClosure quit_;
};

// The app object with the engine's child processes and GPU data manager: the UI thread, a browser client and
// a child executable that waits for the test's word before it ends as told.
class AppEngineObserverTest : public AppTest {
 protected:
  // The UI task runner and the browser client are in place before LoadModule(), so the app object
  // and anything it later starts find them ready.
  void SetUp() override {
    AppTest::SetUp();
    if (HasFatalFailure()) return;
    content::BrowserThread::SetTaskRunnerForThread(content::BrowserThread::UI, executor_.task_runner());
    content_client_.set_browser_client(&browser_client_);
    // The former client is kept to be restored, since the one set here is a member that dies with
    // the fixture.
    previous_client_ = content::SetContentClient(&content_client_);
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    // Only the path is prepared; the file doesn't exist until LetTheChildEnd() writes it.
    go_file_ = temp_dir_.GetPath().Append("go");
    LoadModule();
    Run("app.on('child-process-gone', (event, details) => log.push(JSON.stringify(details)));");
  }
  void TearDown() override {
    base::PathService::RemoveOverrideForTesting(base::FILE_CHILD_PROCESS_EXE);
    // Done while `content_client_` still exists, so the global pointer isn't left aimed at a
    // destroyed member.
    content::SetContentClient(previous_client_);
    // The app object goes with the isolate, while the UI thread is still known.
    AppTest::TearDown();
    // The runner belongs to `executor_`, which is destroyed together with the fixture.
    content::BrowserThread::SetTaskRunnerForThread(content::BrowserThread::UI, nullptr);
  }

  // The child waits for the go file, then runs `end`.
  void UseChild(const std::string& end) {
    // Holding the child in this loop lets a test examine its record while the process is surely
    // still running. The shell looks for the file every 0.01 seconds, and `end` then decides the
    // exit status or the signal.
    testing_support::UseChildScript(temp_dir_.GetPath(), temp_dir_.GetPath().Append("argv.txt"),
                                    "while [ ! -e '" + go_file_.value() + "' ]; do sleep 0.01; done\n" + end);
  }
  // A failed assertion returns only from this helper; the calling test goes on.
  void LetTheChildEnd() { ASSERT_TRUE(base::WriteFile(go_file_, "")); }

  // Ids in the order in which they are stored, so comparisons check the sorting too.
  std::vector<int> RecordedIds() {
    std::vector<int> ids;
    for (const auto& [id, record] : App::Get()->process_metrics()) ids.push_back(id);
    return ids;
  }

  base::SingleThreadTaskExecutor executor_;
  content::ContentBrowserClient browser_client_;
  content::ContentClient content_client_;
  content::ContentClient* previous_client_ = nullptr;
  base::ScopedTempDir temp_dir_;
  base::FilePath go_file_;
};

// Takes four children through launch and end, one at a time. Each must have a record while it runs
// and none afterwards, however it ended. Only an end other than exit code 0 reaches script.
TEST_F(AppEngineObserverTest, ChildrenAreRecordedFromLaunchToEndAndOnlyCrashesAndKillsAreEmitted) {
  struct EndCase {
    int process_type;
    const char* service_name;
    std::u16string name;
    std::string end;
    // The details the event carries; empty for no event.
    std::string details;
  };
  // An end by signal is reported as 128 plus the signal number: SIGSEGV is 11 and gives 139,
  // SIGKILL is 9 and gives 137. The `name` key is left out when the name is empty, but
  // `serviceName` stays even then, as the GPU case shows. `ulimit -c 0` keeps the deliberate crash
  // from writing a core file.
  const EndCase cases[] = {
      {content::PROCESS_TYPE_UTILITY, "network", u"Network Service", "exit 0", ""},
      {content::PROCESS_TYPE_UTILITY, "network", u"Netzwerkd\u00e4mon", "exit 3",
       R"({"type":"Utility","reason":"abnormal-exit","exitCode":3,"serviceName":"network","name":"Netzwerkdämon"})"},
      {content::PROCESS_TYPE_GPU, "", u"", "ulimit -c 0; kill -SEGV $$",
       R"({"type":"GPU","reason":"crashed","exitCode":139,"serviceName":""})"},
      {content::PROCESS_TYPE_UTILITY, "audio", u"", "kill -KILL $$",
       R"({"type":"Utility","reason":"killed","exitCode":137,"serviceName":"audio"})"},
  };
  // This is what makes the app object start watching. It comes before the counter is made, so the
  // app object is first in line and has finished its work by the time the counter ends a loop.
  application_->NotifyBeforeMainLoopRun();
  ChildProcessNotificationCounter counter;
  // Matches the counter's total: the first child takes notifications 1 and 2, the second 3 and 4,
  // and the fourth ends at 8.
  int heard = 0;
  for (const EndCase& test_case : cases) {
    SCOPED_TRACE(test_case.end);
    // Without this, the file left by the case before would let the new child end at once, perhaps
    // before its record is checked.
    base::DeleteFile(go_file_);
    UseChild(test_case.end);
    Run("log.length = 0");
    content::BrowserChildProcessHost host(test_case.process_type, test_case.service_name, test_case.name);
    host.Launch();
    counter.RunUntil(++heard);
    ASSERT_EQ(RecordedIds(), (std::vector<int>{App::kMainProcessId, host.GetData().id}));
    // This reference is valid only while the child runs, as the record is removed when it ends.
    const ProcessMetric& record = *App::Get()->process_metrics()[1].second;
    EXPECT_EQ(record.type, test_case.process_type);
    EXPECT_EQ(record.process.Pid(), host.GetData().process.Pid());
    EXPECT_EQ(record.service_name, test_case.service_name);
    // The engine keeps the name in UTF-16 and the record in UTF-8; the name with "ä" shows that it
    // survives the conversion.
    EXPECT_EQ(record.name, base::UTF16ToUTF8(test_case.name));

    LetTheChildEnd();
    counter.RunUntil(++heard);
    EXPECT_EQ(RecordedIds(), (std::vector<int>{App::kMainProcessId}));
    EXPECT_EQ(RunToString("log.join(' / ')"), test_case.details);
  }
}

// The event is built from what the engine reports and doesn't depend on the record. SIGTERM is 15,
// hence the exit code 143.
TEST_F(AppEngineObserverTest, AChildGoneAfterItsRecordWasRemovedIsStillEmitted) {
  application_->NotifyBeforeMainLoopRun();
  ChildProcessNotificationCounter counter;
  UseChild("kill -TERM $$");
  content::BrowserChildProcessHost host(content::PROCESS_TYPE_UTILITY, "storage", u"");
  host.Launch();
  counter.RunUntil(1);
  App::Get()->RemoveChildProcess(host.GetData().id);
  ASSERT_EQ(RecordedIds(), (std::vector<int>{App::kMainProcessId}));
  LetTheChildEnd();
  counter.RunUntil(2);
  EXPECT_EQ(RecordedIds(), (std::vector<int>{App::kMainProcessId}));
  EXPECT_EQ(RunToString("log.join(' / ')"),
            R"({"type":"Utility","reason":"killed","exitCode":143,"serviceName":"storage"})");
}

// NotifyBeforeMainLoopRun() is deliberately not called. The counter hears both the launch and the
// end, so the engine did report them, yet the app object records and emits nothing. Exit code 5 is
// used because an end with code 0 wouldn't be emitted in any case.
TEST_F(AppEngineObserverTest, ChildrenAreWatchedOnlyOnceTheMainLoopIsAboutToRun) {
  ChildProcessNotificationCounter counter;
  UseChild("exit 5");
  // Written before the launch, so this child doesn't wait.
  LetTheChildEnd();
  content::BrowserChildProcessHost host(content::PROCESS_TYPE_UTILITY, "early", u"");
  host.Launch();
  counter.RunUntil(2);
  EXPECT_EQ(RecordedIds(), (std::vector<int>{App::kMainProcessId}));
  EXPECT_EQ(RunToString("log.join(' / ')"), "");
}

// The same update is sent twice, before and after NotifyBeforeCreateThreads(), and only the second
// reaches script.
TEST_F(AppEngineObserverTest, GpuInformationUpdatesAreEmittedOnceTheThreadsAreCreated) {
  Run("app.on('gpu-info-update', (...args) => log.push(`gpu-info-update with ${args.length}`));");
  content::GpuDataManager* gpu = content::GpuDataManager::GetInstance();
  gpu->NotifyGpuInfoUpdate();
  // Runs whatever is queued, so that the empty log means the update was ignored and not merely
  // still waiting.
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(RunToString("log.join(' / ')"), "");

  application_->NotifyBeforeCreateThreads();
  gpu->NotifyGpuInfoUpdate();
  // The event isn't emitted inside the notification; it takes a turn of the UI thread's loop to
  // arrive.
  EXPECT_EQ(RunToString("log.join(' / ')"), "");
  base::RunLoop().RunUntilIdle();
  // The event object alone.
  EXPECT_EQ(RunToString("log.join(' / ')"), "gpu-info-update with 1");
  // Neither deferred switch was asked for.
  EXPECT_TRUE(gpu->HardwareAccelerationEnabled());
  EXPECT_TRUE(gpu->IsDomainBlockingFor3DAPIsEnabled());
}

}  // namespace
}  // namespace api
