/*
 * Tests the table of built-in scripts and the function that runs one of them, for the most part by
 * running the real bootstrap. The table is compared with the source folder and searched by id. For
 * the run tests, a process object and a require function written in script steer the bootstrap and
 * record what it does. A log handler installed by the fixture collects errors in a static list, so
 * a test can check the returned value, the script's effects and the log together.
 */
#include "src/runtime/run_builtin_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "src/runtime/builtin_scripts.h"
#include "tests/support/node_test_fixture.h"

namespace runtime {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Binary mode keeps the bytes as they are for the exact comparison. A file that cannot be opened
// gives an empty string, which the caller has to rule out.
std::string ReadSourceFile(const std::filesystem::path& relative) {
  std::ifstream file(std::filesystem::path(KESTRANE_SOURCE_DIR) / relative, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(BuiltinScriptsTest, TableIsTheLibFolderCompiledIn) {
  const BuiltinScript* bootstrap = FindBuiltinScript(kBootstrapScriptId);
  ASSERT_NE(bootstrap, nullptr);
  std::string on_disk = ReadSourceFile("lib/common/bootstrap.js");
  ASSERT_FALSE(on_disk.empty());
  EXPECT_EQ(bootstrap->source, on_disk);

  std::span<const BuiltinScript> scripts = BuiltinScripts();
  EXPECT_TRUE(std::is_sorted(scripts.begin(), scripts.end(),
                             [](const BuiltinScript& a, const BuiltinScript& b) { return a.id < b.id; }));
  for (const BuiltinScript& script : scripts) {
    EXPECT_THAT(std::string(script.id), StartsWith(kBuiltinScriptIdPrefix));
    // Comparing addresses also rules out duplicate ids: is_sorted lets equal neighbours pass, but
    // a lookup returns just one of the two entries, so the other would fail here.
    EXPECT_EQ(FindBuiltinScript(script.id), &script);
  }
  // An id must match whole: neither one that lacks its last letter nor the bare name without the
  // prefix may be found.
  EXPECT_EQ(FindBuiltinScript("kestrane/js2c/bootstra"), nullptr);
  EXPECT_EQ(FindBuiltinScript("bootstrap"), nullptr);
}

TEST(BuiltinScriptsTest, InitScriptIds) {
  EXPECT_EQ(InitScriptId("browser"), "kestrane/js2c/browser_init");
  EXPECT_EQ(InitScriptId("worker"), "kestrane/js2c/worker_init");
}

// Collects the errors logged during a test. The list is cleared and the handler installed after
// the base fixture is up, which keeps start-up messages out, and the previous handler is restored
// before the base fixture is torn down.
class RunBuiltinScriptTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    messages().clear();
    previous_handler_ = logging::GetLogMessageHandler();
    logging::SetLogMessageHandler(&CaptureErrors);
  }
  void TearDown() override {
    logging::SetLogMessageHandler(previous_handler_);
    NodeTest::TearDown();
  }

  // Static because the log handler is a plain function pointer and can carry no object. The list
  // outlives each test, so SetUp has to clear it.
  static std::vector<std::string>& messages() {
    static std::vector<std::string> captured;
    return captured;
  }

  // Runs the bootstrap with `process` and `require` made by script.
  v8::MaybeLocal<v8::Value> RunBootstrap(const char* process_source, const char* require_source) {
    // Both sources must evaluate without an error, since ToLocalChecked ends the process on an
    // empty result. An object literal needs parentheses around it, or its brace would open a
    // block.
    v8::Local<v8::Value> process = Run(process_source).ToLocalChecked();
    v8::Local<v8::Value> require = Run(require_source).ToLocalChecked();
    // Names and values pair up by position, so the two lists must keep the same order.
    return RunBuiltinScript(
        context(), kBootstrapScriptId,
        {v8::String::NewFromUtf8Literal(isolate(), "process"), v8::String::NewFromUtf8Literal(isolate(), "require")},
        {process, require});
  }

 private:
  static bool CaptureErrors(logging::LogSeverity severity, const char*, int, const std::string& message) {
    // Lower severities are not recorded, but the handler still reports them as handled, so they do
    // not reach the normal log output.
    if (severity >= logging::LOGGING_ERROR) messages().push_back(message);
    return true;
  }
  logging::LogMessageHandler previous_handler_ = nullptr;
};

TEST_F(RunBuiltinScriptTest, ThrowingScriptIsLoggedWithItsIdAndGivesNothing) {
  v8::HandleScope scope(isolate());
  // A process of the runtime whose argument 1 is no init script: the bootstrap throws.
  EXPECT_TRUE(RunBootstrap("({type: 'browser', argv: ['/opt/kestrane', 'app.js']})", "(() => 1)").IsEmpty());
  ASSERT_THAT(messages(), ElementsAre(HasSubstr("No init script for the browser process")));
  EXPECT_THAT(messages()[0],
              StartsWith("Uncaught exception in the built-in script kestrane/js2c/bootstrap: Uncaught Error: "));
  EXPECT_EQ(std::string("Uncaught exception in the built-in script ").size(), 42u);
  // The exception stays inside: the caller's scripts go on.
  EXPECT_EQ(RunToNumber("1 + 1"), 2);
}

TEST_F(RunBuiltinScriptTest, TerminatedScriptIsLoggedAsTerminated) {
  v8::HandleScope scope(isolate());
  // Lets the script request its own termination, so it comes at a known point without a second
  // thread or a timer.
  v8::Local<v8::Function> terminate = v8::Function::New(context(), [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                                        info.GetIsolate()->TerminateExecution();
                                      }).ToLocalChecked();
  context()->Global()->Set(context(), v8::String::NewFromUtf8Literal(isolate(), "terminate"), terminate).Check();
  // Termination takes effect at the engine's next interrupt check: the loop's.
  v8::Local<v8::Value> process =
      Run("({get type() { terminate(); while (true) {} }, argv: ['/opt/kestrane']})").ToLocalChecked();
  v8::Local<v8::Value> require = Run("(() => 1)").ToLocalChecked();
  // The endless loop sits in the getter for type, so the termination strikes when the bootstrap
  // reads process.type, while the built-in script is still running.
  EXPECT_TRUE(RunBuiltinScript(context(), kBootstrapScriptId,
                               {v8::String::NewFromUtf8Literal(isolate(), "process"),
                                v8::String::NewFromUtf8Literal(isolate(), "require")},
                               {process, require})
                  .IsEmpty());
  // Lifts the termination so that script can run in this isolate again, including during the
  // fixture's teardown.
  isolate()->CancelTerminateExecution();
  EXPECT_THAT(messages(), ElementsAre("Uncaught exception in the built-in script kestrane/js2c/bootstrap: "
                                      "script execution has been terminated"));
}

TEST_F(RunBuiltinScriptTest, UnknownScriptGivesNothing) {
  v8::HandleScope scope(isolate());
  EXPECT_TRUE(RunBuiltinScript(context(), "kestrane/js2c/no_such_script", {}, {}).IsEmpty());
  EXPECT_THAT(messages(), ElementsAre(HasSubstr("kestrane/js2c/no_such_script")));
}

TEST_F(RunBuiltinScriptTest, BootstrapHandsOverToTheInitScriptAndTakesItsIdOutOfArgv) {
  v8::HandleScope scope(isolate());
  // Kept in a global so that the changes the bootstrap makes to argv can be read back afterwards.
  Run("globalThis.fakeProcess = {type: 'utility', argv: ['/opt/kestrane', 'kestrane/js2c/utility_init', '--x', 'y']};");
  v8::Local<v8::Value> result;
  ASSERT_TRUE(RunBootstrap("fakeProcess", "(id) => { globalThis.required = id; return 42; }").ToLocal(&result));
  // 42 is what the fake require returned, so the result of the init script is passed through to
  // the native caller.
  EXPECT_EQ(result->NumberValue(context()).FromJust(), 42);
  EXPECT_EQ(RunToString("required"), "kestrane/js2c/utility_init");
  // The id was at index 1; with it gone, --x moves from index 2 to 1 and y from 3 to 2.
  EXPECT_EQ(RunToString("JSON.stringify(fakeProcess.argv)"), R"(["/opt/kestrane","--x","y"])");
  EXPECT_TRUE(messages().empty());
}

TEST_F(RunBuiltinScriptTest, PlainScriptRuntimeRunsTheScriptAsItsMainModule) {
  v8::HandleScope scope(isolate());
  // This process has no type, and a script path as argument 1 is accepted, whereas the browser
  // process in the first test throws for one. The fake runMain only records its argument, so
  // scripts/main.js need not exist.
  Run("globalThis.fakeProcess = {argv: ['/usr/bin/kestrane', 'scripts/main.js', '--flag']};"
      "globalThis.fakeRequire = (id) => {"
      "  if (id === 'module') return {runMain(entry) { globalThis.ranMain = entry; }};"
      // What the bootstrap installs in every environment first (the runtime's own scripts) is not this test's.
      "  if (id.startsWith('kestrane/js2c/')) return undefined;"
      "  return require(id);"
      "};");
  v8::Local<v8::Value> entry;
  ASSERT_TRUE(RunBootstrap("fakeProcess", "fakeRequire").ToLocal(&entry));
  ASSERT_TRUE(entry->IsFunction());
  // argv[1] is already the absolute path when the entry starts, as under the runtime's own main.
  std::string expected = (std::filesystem::current_path() / "scripts/main.js").string();
  EXPECT_EQ(RunToString("fakeProcess.argv[1]"), expected);
  // The bootstrap only returns the entry function; the main module must not start until the caller
  // calls it.
  EXPECT_EQ(RunToString("String(globalThis.ranMain)"), "undefined");
  ASSERT_FALSE(entry.As<v8::Function>()->Call(context(), v8::Undefined(isolate()), 0, nullptr).IsEmpty());
  EXPECT_EQ(RunToString("globalThis.ranMain"), expected);
  // The script path is replaced in place and not taken out as an init script id is, so program,
  // script and --flag remain.
  EXPECT_EQ(RunToString("fakeProcess.argv.length"), "3");
}

TEST_F(RunBuiltinScriptTest, PlainScriptRuntimeWithoutAScriptDoesNothing) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Value> result;
  // This require throws for an id outside the built-in prefix, so an attempt to load the module
  // loader would show up as a failure.
  ASSERT_TRUE(RunBootstrap("({argv: ['/usr/bin/kestrane']})",
                           "((id) => { if (!id.startsWith('kestrane/js2c/')) throw new Error('no require'); })")
                  .ToLocal(&result));
  EXPECT_TRUE(result->IsUndefined());
}

}  // namespace
}  // namespace runtime
