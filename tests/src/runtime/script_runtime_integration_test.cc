/*
 * Builds script environments of the browser, renderer, utility and private-loop kinds in one
 * isolate and checks what scripts and the embedder see in them. Create() makes an integration, a
 * context and an environment; some properties are checked right after it, others once Load() has
 * run the bootstrap. RunIn() evaluates a script and returns its result or exception as text, so
 * expectations can compare strings. Errors logged meanwhile are collected in a list that outlives
 * the single test, which is how the tests learn whether an init script failed. The fixture owns
 * both integrations and environments and releases the environments first.
 */
#include "src/runtime/script_runtime_integration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_path.h"
#include "engine/base/files/path_service.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "node_embedding/node_process.h"
#include "src/runtime/isolate_hooks.h"
#include "src/runtime/process_arguments.h"
#include "tests/support/binding_test_fixture.h"

namespace runtime {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Kind = ScriptRuntimeKind;

// The fields are set by position. The two constants differ in the third one alone, the fuse that
// decides which application paths the main process searches.
constexpr ScriptRuntimeIntegration::Fuses kArchiveOnly = {true, true, true};
constexpr ScriptRuntimeIntegration::Fuses kFolderAllowed = {true, true, false};

// Creates environments of each kind in fresh contexts of the test's isolate, beside the fixture's own.
class ScriptRuntimeIntegrationTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // The list is a function-level static, so entries from an earlier test would still be in it.
    errors().clear();
    previous_handler_ = logging::GetLogMessageHandler();
    logging::SetLogMessageHandler(&CaptureErrors);
  }
  void TearDown() override {
    // Order matters: the environments go while the integrations that made them and the isolate
    // still exist, and the base class takes the isolate down last. The capturing handler stays in
    // place until the environments are gone, so errors they log on the way out do not reach the
    // previous handler.
    environments_.clear();
    integrations_.clear();
    logging::SetLogMessageHandler(previous_handler_);
    BindingTest::TearDown();
  }

  // Borrowed view of one Create() call. The pointers belong to integrations_ and environments_ and
  // are valid until the entry is removed there, at the latest in TearDown().
  struct Created {
    ScriptRuntimeIntegration* integration;
    node::Environment* environment;
    v8::Local<v8::Context> context;
  };

  // Makes an environment without loading it: no init script has run when this returns. An empty
  // `end_start_loop` means that the caller supplies no method of its own for
  // process._endStartLoop.
  Created Create(Kind kind, ScriptRuntimeIntegration::Fuses fuses, std::vector<std::string> args,
                 base::RepeatingClosure end_start_loop = {}) {
    integrations_.push_back(std::make_unique<ScriptRuntimeIntegration>(kind));
    ScriptRuntimeIntegration* integration = integrations_.back().get();
    // The fuses and flags have to be set before the environment is made: the search list, for
    // example, is already on the context's global when Create() returns.
    integration->SetFusesForTesting(fuses);
    // The fixture's environment has the process's one inspector.
    integration->AddEnvironmentFlagsForTesting(node::EnvironmentFlags::kNoCreateInspector);
    v8::Local<v8::Context> context = node::NewContext(isolate());
    environments_.push_back(integration->CreateEnvironmentWithArgs(context, node_embedding::NodePlatform(),
                                                                   std::move(args), {}, std::move(end_start_loop)));
    return {integration, environments_.back().get(), context};
  }

  // Gives no result. A failing init script shows up in errors(), not here.
  void Load(const Created& created) {
    v8::Context::Scope scope(created.context);
    created.integration->LoadEnvironment(created.environment);
  }

  // Runs `source` in `context`; an exception gives its text prefixed with "threw: ".
  std::string RunIn(v8::Local<v8::Context> context, const std::string& source) {
    v8::Context::Scope scope(context);
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> result;
    v8::Local<v8::Script> script;
    // Compilation and execution share one failure path, so a syntax error is reported like an
    // exception thrown at run time. The || keeps Run() from being called on an empty script
    // handle.
    if (!v8::Script::Compile(context, gin::StringToV8(isolate(), source)).ToLocal(&script) ||
        !script->Run(context).ToLocal(&result)) {
      return "threw: " + ToUtf8(try_catch.Exception());
    }
    return ToUtf8(result);
  }

  // Static because the log handler is a plain function pointer and has no fixture object to store
  // messages in.
  static std::vector<std::string>& errors() {
    static std::vector<std::string> captured;
    return captured;
  }

  // Held by pointer so that the addresses handed out in Created stay valid when a test creates
  // further environments and the vector grows.
  std::vector<std::unique_ptr<ScriptRuntimeIntegration>> integrations_;
  std::vector<std::shared_ptr<node::Environment>> environments_;

 private:
  // Keeps errors and anything more severe and drops the rest. Returning true marks every message
  // as handled, so nothing is printed while a test runs.
  static bool CaptureErrors(logging::LogSeverity severity, const char*, int, const std::string& message) {
    if (severity >= logging::LOGGING_ERROR) errors().push_back(message);
    return true;
  }

  logging::LogMessageHandler previous_handler_ = nullptr;
};

// Reads a private property of the context's global and returns it as JSON, so a list gives text
// such as ["app.pelk"] and a boolean gives "true" or "false".
std::string SearchList(v8::Isolate* isolate, v8::Local<v8::Context> context, const char* key) {
  v8::Local<v8::Value> value = context->Global()
                                   ->GetPrivate(context, v8::Private::ForApi(isolate, gin::StringToV8(isolate, key)))
                                   .ToLocalChecked();
  // A private property that was never set reads as undefined. It gets a marker of its own, to keep
  // "not set" apart from a stored value.
  if (value->IsUndefined()) return "(none)";
  v8::Local<v8::String> json;
  if (!v8::JSON::Stringify(context, value).ToLocal(&json)) return "";
  return gin::V8ToString(isolate, json);
}

TEST_F(ScriptRuntimeIntegrationTest, MainProcessSearchListFollowsTheArchiveOnlyFuse) {
  // Both browser environments live in the same isolate at once; each global carries the values of
  // its own integration's fuses.
  Created archive_only = Create(Kind::kBrowser, kArchiveOnly, {"/opt/kestrane/kestrane"});
  EXPECT_EQ(SearchList(isolate(), archive_only.context, "appSearchPaths"), R"(["app.pelk"])");
  EXPECT_EQ(SearchList(isolate(), archive_only.context, "archiveOnlyApplicationFuse"), "true");

  Created folder_allowed = Create(Kind::kBrowser, kFolderAllowed, {"/opt/kestrane/kestrane"});
  EXPECT_EQ(SearchList(isolate(), folder_allowed.context, "appSearchPaths"),
            R"(["app.pelk","app","default_app.pelk"])");
  EXPECT_EQ(SearchList(isolate(), folder_allowed.context, "archiveOnlyApplicationFuse"), "false");

  // Private: scripts see neither property.
  EXPECT_EQ(RunIn(archive_only.context, "Object.getOwnPropertyNames(globalThis).includes('appSearchPaths')"), "false");
  // Only the main process has the list.
  Created utility = Create(Kind::kUtility, kArchiveOnly, {"/opt/kestrane/kestrane"});
  // The archive-only fuse is on here as well, so the missing list comes from the kind and not from
  // the fuse.
  EXPECT_EQ(SearchList(isolate(), utility.context, "appSearchPaths"), "(none)");
}

TEST_F(ScriptRuntimeIntegrationTest, InitScriptIdIsTheSecondArgument) {
  for (Kind kind : {Kind::kBrowser, Kind::kRenderer, Kind::kUtility, Kind::kPrivateLoop}) {
    SCOPED_TRACE(EnvironmentTypeName(kind));
    // All four kinds run in one test body, so the errors of the previous kind have to go before
    // the next one is judged.
    errors().clear();
    Created created = Create(kind, kFolderAllowed, {"/opt/k/kestrane", "app", "--flag"});
    Load(created);
    // The bootstrap found the init script's id right after the program and took it out again: scripts see only
    // their own arguments. Here the init scripts of processes fail: the main process's needs the main parts'
    // application object, the renderer's and the utility process's their native modules. A worker's needs
    // nothing of the kind, and gives the worker's script its require.
    std::string init_script_id = "kestrane/js2c/" + std::string(EnvironmentTypeName(kind)) + "_init";
    if (kind == Kind::kPrivateLoop) {
      EXPECT_THAT(errors(), IsEmpty());
      EXPECT_EQ(RunIn(created.context, "typeof globalThis.require"), "function");
    } else {
      // ElementsAre with one matcher demands exactly one error, so a second failure during loading
      // would be noticed too.
      EXPECT_THAT(errors(), ElementsAre(HasSubstr("built-in script " + init_script_id)));
    }
    // slice(1) skips the program's entry, which Node replaces with the path of the running
    // executable. The name as it was passed remains in process.argv0, checked next.
    EXPECT_EQ(RunIn(created.context, "JSON.stringify(process.argv.slice(1))"), R"(["app","--flag"])");
    EXPECT_EQ(RunIn(created.context, "process.argv0"), "/opt/k/kestrane");
  }
}

// Uses CreateEnvironment() directly, since the fixture's Create() always passes explicit
// arguments. The last argument has a non-ASCII letter, to cover the way from UTF-16 into a script
// string.
TEST_F(ScriptRuntimeIntegrationTest, ProcessArgumentsAreTheDefaultArguments) {
  const char16_t* arguments[] = {u"/opt/k/kestrane", u"app", u"caf\u00e9"};
  ProcessArguments::Init(3, arguments);
  integrations_.push_back(std::make_unique<ScriptRuntimeIntegration>(Kind::kBrowser));
  ScriptRuntimeIntegration* integration = integrations_.back().get();
  integration->AddEnvironmentFlagsForTesting(node::EnvironmentFlags::kNoCreateInspector);
  v8::Local<v8::Context> context = node::NewContext(isolate());
  environments_.push_back(integration->CreateEnvironment(context, node_embedding::NodePlatform()));
  Load({integration, environments_.back().get(), context});
  // The arguments are process-wide state and would leak into later tests. The expectations below
  // read the environment's own process object, which was filled before this reset.
  ProcessArguments::Init(0, nullptr);
  EXPECT_EQ(RunIn(context, "JSON.stringify(process.argv.slice(1))"), "[\"app\",\"caf\u00e9\"]");
  EXPECT_EQ(RunIn(context, "process.argv0"), "/opt/k/kestrane");
}

// No Load() is needed: process.type is in place as soon as the environment exists.
TEST_F(ScriptRuntimeIntegrationTest, ProcessTypeIsReadOnly) {
  Created created = Create(Kind::kUtility, kFolderAllowed, {"/opt/k/kestrane"});
  EXPECT_EQ(RunIn(created.context, "process.type"), "utility");
  // Sloppy-mode code ignores a write to a read-only property, so the old value must come back. In
  // strict mode the same write throws, as checked below.
  EXPECT_EQ(RunIn(created.context, "process.type = 'browser'; process.type"), "utility");
  EXPECT_EQ(RunIn(created.context, "delete process.type; process.type"), "utility");
  EXPECT_THAT(RunIn(created.context, "'use strict'; process.type = 'browser'"), HasSubstr("threw: TypeError"));
  // A property that is writable: false but still configurable could be redefined this way. The
  // TypeError, like the delete above without effect, shows that it is not configurable either.
  EXPECT_THAT(RunIn(created.context, "Object.defineProperty(process, 'type', {value: 'x'})"),
              HasSubstr("threw: TypeError"));
}

TEST_F(ScriptRuntimeIntegrationTest, EndStartLoopMethod) {
  // Main process without a method of the caller's: the integration's start-up spin is asked to stop.
  Created browser = Create(Kind::kBrowser, kFolderAllowed, {"/opt/k/kestrane"});
  EXPECT_FALSE(browser.integration->stop_requested());
  EXPECT_EQ(RunIn(browser.context, "process._endStartLoop(); 'called'"), "called");
  EXPECT_TRUE(browser.integration->stop_requested());

  // A renderer with the caller's method: that method runs instead.
  int calls = 0;
  // The closure holds a raw pointer to a local, while the environment lives on until TearDown().
  // No script may call the method after this test body has returned.
  Created renderer = Create(Kind::kRenderer, kFolderAllowed, {"/opt/k/kestrane"},
                            base::BindRepeating([](int* calls) { ++*calls; }, base::Unretained(&calls)));
  RunIn(renderer.context, "process._endStartLoop(); process._endStartLoop();");
  // Two calls in one script give 2, so the method can be called repeatedly and is not used up by
  // its first call.
  EXPECT_EQ(calls, 2);
  // The caller's method replaces the stop request; it does not run in addition to it.
  EXPECT_FALSE(renderer.integration->stop_requested());

  for (Kind kind : {Kind::kUtility, Kind::kPrivateLoop}) {
    Created created = Create(kind, kFolderAllowed, {"/opt/k/kestrane"});
    EXPECT_EQ(RunIn(created.context, "typeof process._endStartLoop"), "undefined");
  }
}

TEST_F(ScriptRuntimeIntegrationTest, LoadingDecoratesTheProcessRunsTheBootstrapAndEmitsRun) {
  Created created = Create(Kind::kUtility, kFolderAllowed, {"/opt/k/kestrane", "--x"});
  // The listener must be added between Create() and Load(), because the event is emitted during
  // loading. The counter is a global so that a later script can read it.
  RunIn(created.context, "globalThis.runEvents = 0; process.on('run', () => ++runEvents);");
  Load(created);

  // The bootstrap took its init script's id out of argv and ran that script, which stops at once here: this
  // test registers none of the modules it uses.
  EXPECT_EQ(RunIn(created.context, "JSON.stringify(process.argv.slice(1))"), R"(["--x"])");
  EXPECT_THAT(errors(), ElementsAre(HasSubstr("Uncaught exception in the built-in script kestrane/js2c/utility_init")));
  // The event comes even though the init script failed, and exactly once.
  EXPECT_EQ(RunIn(created.context, "runEvents"), "1");

  base::FilePath executable;
  base::FilePath helper;
  ASSERT_TRUE(base::PathService::Get(base::FILE_EXE, &executable));
  ASSERT_TRUE(base::PathService::Get(base::FILE_CHILD_PROCESS_EXE, &helper));
  // Derived from the executable of the running test, not from the "/opt/k/kestrane" passed as an
  // argument: an executable /a/b/test gives /a/b/resources.
  EXPECT_EQ(RunIn(created.context, "process.resourcesPath"), executable.DirName().Append("resources").value());
  EXPECT_EQ(RunIn(created.context, "process.helperExecPath"), helper.value());
  EXPECT_EQ(RunIn(created.context, "process.resourcesPath = 'x'; process.resourcesPath"),
            executable.DirName().Append("resources").value());
  EXPECT_EQ(RunIn(created.context, "process.versions.kestrane"), "v0.1.0");
  EXPECT_EQ(RunIn(created.context, "process.versions.engine"), "headless-0.1.0");
  EXPECT_EQ(RunIn(created.context, "process.versions.kestrane = '9'; process.versions.kestrane"), "v0.1.0");
  // The script runtime's own entries are still there.
  EXPECT_EQ(RunIn(created.context, "typeof process.versions.node"), "string");
}

TEST_F(ScriptRuntimeIntegrationTest, CodeGenerationFollowsTheContextsOptions) {
  Created created = Create(Kind::kBrowser, kFolderAllowed, {"/opt/k/kestrane"});
  Load(created);
  // The smallest valid WebAssembly module: magic and version.
  const char* wasm =
      "new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])) instanceof WebAssembly.Module";
  // Defines run(code, options), which evaluates `code` in a new vm context with the given
  // codeGeneration options. It returns the result as a string, or only the error's name, so each
  // check below compares one short word.
  std::string setup =
      "const vm = require('vm');"
      "globalThis.run = (code, options) => { try { return String(vm.runInContext(code, vm.createContext({}, "
      "{codeGeneration: options}))); } catch (e) { return e.name; } };";
  // The fixture's require works in any context of the isolate's environments.
  v8::Local<v8::Value> require =
      context()->Global()->Get(context(), gin::StringToV8(isolate(), "require")).ToLocalChecked();
  // Loading the browser kind does not supply a usable require here, as its init script fails in
  // these tests. The helper above needs one for the vm module.
  ASSERT_TRUE(
      created.context->Global()->Set(created.context, gin::StringToV8(isolate(), "require"), require).FromJust());
  // An assertion, since every later check that calls run() depends on this setup.
  ASSERT_EQ(RunIn(created.context, setup + "'ok'"), "ok");

  EXPECT_EQ(RunIn(created.context, "eval('6 * 7')"), "42");
  EXPECT_EQ(RunIn(created.context, "run('eval(\"1\")', {})"), "1");
  EXPECT_EQ(RunIn(created.context, "run('eval(\"1\")', {strings: false})"), "EvalError");
  // `strings` covers the Function constructor as well as eval, and allowing WebAssembly does not
  // lift it.
  EXPECT_EQ(RunIn(created.context, "run('new Function(\"return 2\")()', {strings: false, wasm: true})"), "EvalError");
  EXPECT_EQ(RunIn(created.context, std::string("run('") + wasm + "', {})"), "true");
  EXPECT_EQ(RunIn(created.context, std::string("run('") + wasm + "', {wasm: false})"), "CompileError");
  // The reverse of the check above: forbidding strings leaves WebAssembly compilation allowed, so
  // the two options act independently.
  EXPECT_EQ(RunIn(created.context, std::string("run('") + wasm + "', {strings: false})"), "true");
}

TEST_F(ScriptRuntimeIntegrationTest, RuntimeContextTest) {
  Created created = Create(Kind::kUtility, kFolderAllowed, {"/opt/k/kestrane"});
  EXPECT_TRUE(IsScriptRuntimeContext(created.context));
  // The fixture's context was not made by an integration, yet it counts, because it has a Node
  // environment. The bare context in the next check has none.
  EXPECT_TRUE(IsScriptRuntimeContext(context()));
  EXPECT_FALSE(IsScriptRuntimeContext(v8::Context::New(isolate())));
  // Outside renderers a context without an environment may not generate code at all.
  EXPECT_FALSE(CheckCodeGeneration(v8::Context::New(isolate()), gin::StringToV8(isolate(), "")));
}

TEST_F(ScriptRuntimeIntegrationTest, IsolateDataSlotIsClearedWhenTheEnvironmentGoes) {
  v8::Local<v8::Context> context;
  {
    // The inner block drops the borrowed pointers before the environment is destroyed; only the
    // context handle is needed afterwards.
    Created created = Create(Kind::kUtility, kFolderAllowed, {"/opt/k/kestrane"});
    context = created.context;
    EXPECT_NE(context->GetAlignedPointerFromEmbedderData(3), nullptr);
  }
  // Moving the pointer out and removing the emptied entry leaves `last` as the fixture's only
  // reference. Resetting it must destroy the environment at once, and the weak pointer proves that
  // nobody else keeps it alive.
  std::shared_ptr<node::Environment> last = std::move(environments_.back());
  environments_.pop_back();
  std::weak_ptr<node::Environment> watch = last;
  last.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(context->GetAlignedPointerFromEmbedderData(3), nullptr);
  EXPECT_FALSE(IsScriptRuntimeContext(context));
}

using ScriptRuntimeIntegrationDeathTest = ScriptRuntimeIntegrationTest;

TEST_F(ScriptRuntimeIntegrationDeathTest, FatalScriptErrorIsLoggedAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The capturing handler would swallow the message, whereas EXPECT_DEATH matches against what the
  // dying process writes to stderr. The "threadsafe" style runs the test again in a fresh process
  // instead of continuing in a bare fork.
  logging::SetLogMessageHandler(nullptr);
  EXPECT_DEATH(OnFatalScriptError("v8::Object::New", "out of handles"),
               "Fatal script error v8::Object::New:out of handles");
}

}  // namespace
}  // namespace runtime
