/*
 * Tests how a native warning reaches process.emitWarning, with scripts that replace, remove or
 * break that method first. Each setup is followed by one native call, and the outcome is read back
 * through script globals. Where the method is unusable or throws, the native caller must be left
 * without an exception.
 */
#include "src/runtime/process_warning.h"

#include <gtest/gtest.h>

#include "tests/support/node_test_fixture.h"

namespace runtime {
namespace {

using ProcessWarningTest = testing_support::NodeTest;

TEST_F(ProcessWarningTest, ReachesAScriptReplacedEmitWarningWithThreeStrings) {
  Run(R"(
    globalThis.calls = [];
    process.emitWarning = function(...args) {
      calls.push({args, types: args.map(a => typeof a), receiverIsMethod: this === process.emitWarning});
    };
  )");
  EmitProcessWarning(env(), "disk almost full", "KestraneWarning");
  EXPECT_EQ(RunToNumber("calls.length"), 1);
  // The caller gives two strings, yet the method receives a third, empty one.
  EXPECT_EQ(RunToString("JSON.stringify(calls[0].args)"), R"(["disk almost full","KestraneWarning",""])");
  EXPECT_EQ(RunToString("calls[0].types.join()"), "string,string,string");
  EXPECT_TRUE(RunToBool("calls[0].receiverIsMethod"));
}

TEST_F(ProcessWarningTest, DoesNothingWithoutACallableMethodOfItsOwn) {
  // The rows share one environment and build on each other. The getter row has to stay last:
  // defineProperty makes a new property non-configurable by default, so a later row could not
  // delete it.
  const char* kSetups[] = {
      "process.emitWarning = 42;",
      "delete process.emitWarning;",
      // Inherited does not count.
      "Object.setPrototypeOf(process, {emitWarning() { globalThis.called = true; }}); delete process.emitWarning;",
      "Object.defineProperty(process, 'emitWarning', {get() { throw new Error('getter'); }});",
  };
  for (const char* setup : kSetups) {
    SCOPED_TRACE(setup);
    Run(std::string("globalThis.called = false;") + setup);
    // Opened after the setup, so it sees only what EmitProcessWarning lets out, such as the error
    // of the getter.
    v8::TryCatch try_catch(isolate());
    EmitProcessWarning(env(), "message", "type");
    EXPECT_FALSE(try_catch.HasCaught());
    EXPECT_FALSE(RunToBool("called"));
  }
}

TEST_F(ProcessWarningTest, AThrowingMethodLeavesNoException) {
  Run("process.emitWarning = () => { throw new Error('listener failed'); };");
  v8::TryCatch try_catch(isolate());
  EmitProcessWarning(env(), "message", "type");
  EXPECT_FALSE(try_catch.HasCaught());
}

}  // namespace
}  // namespace runtime
