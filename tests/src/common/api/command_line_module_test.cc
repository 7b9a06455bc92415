/*
 * Runs scripts against the command line and environment modules and checks that they act on the
 * process itself, not on a copy. Each module's exports become a global, `cl`, `env` and `crash`.
 * What a script changes is then read back through the module and also from outside it, with
 * base::CommandLine or a child process. Since that state outlives a test, the fixture saves the
 * command line before and restores it after, and removes the test variable.
 */
#include "src/common/api/command_line_module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/base/process/command_line.h"
#include "engine/base/process/environment.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

class CommandLineModuleTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    // Copied by value, because the scripts edit the very object that ForCurrentProcess() points
    // to.
    saved_ = *base::CommandLine::ForCurrentProcess();
    // The three initializers share one signature, so a single loop can give each its own exports
    // object and global name.
    for (auto [name, initialize] :
         {std::pair{"cl", &InitializeCommandLineModule}, std::pair{"env", &InitializeEnvironmentModule},
          std::pair{"crash", &InitializeCrashReportingSupportModule}}) {
      v8::Local<v8::Object> exports = v8::Object::New(isolate());
      initialize(exports, v8::Undefined(isolate()), context(), nullptr);
      SetGlobal(name, exports);
    }
  }
  void TearDown() override {
    *base::CommandLine::ForCurrentProcess() = saved_;
    base::Environment::Create()->UnSetVar("KESTRANE_MODULE_TEST_VAR");
    BindingTest::TearDown();
  }

  base::CommandLine saved_{base::CommandLine::NO_PROGRAM};
};

// A string value is kept as given, while a number, undefined or no value at all still sets the
// switch but leaves its value empty.
TEST_F(CommandLineModuleTest, SwitchesTakeAPathATextOrNoValue) {
  const struct {
    const char* append;
    const char* name;
    const char* value;
  } cases[] = {
      {"cl.appendSwitch('log-file-PATH', 'a/b.log')", "log-file-PATH", "a/b.log"},
      {"cl.appendSwitch('user-data-dir', '/tmp/u')", "user-data-dir", "/tmp/u"},
      {"cl.appendSwitch('trace-path', 42)", "trace-path", ""},
      {"cl.appendSwitch('trace-path', undefined)", "trace-path", ""},
      {"cl.appendSwitch('lang', 'de')", "lang", "de"},
      {"cl.appendSwitch('verbose', 3)", "verbose", ""},
      {"cl.appendSwitch('quiet')", "quiet", ""},
  };
  for (const auto& c : cases) {
    Run(c.append);
    const std::string name = std::string("'") + c.name + "'";
    EXPECT_TRUE(RunToBool("cl.hasSwitch(" + name + ")")) << c.append;
    EXPECT_EQ(RunToString("cl.getSwitchValue(" + name + ")"), c.value) << c.append;
  }
  // Asked of the engine's own object, since reading back through `cl` alone would also succeed on
  // a private copy.
  EXPECT_EQ(base::CommandLine::ForCurrentProcess()->GetSwitchValueNative("log-file-PATH"), "a/b.log")
      << "the process's own command line changed";
  Run("cl.removeSwitch('lang')");
  EXPECT_FALSE(RunToBool("cl.hasSwitch('lang')"));
  // An absent switch reads as an empty string, just like one without a value; only hasSwitch tells
  // them apart.
  EXPECT_EQ(RunToString("cl.getSwitchValue('absent')"), "");
  Run("cl.appendArgument('plain-argument')");
  EXPECT_EQ(base::CommandLine::ForCurrentProcess()->GetArgs().back(), "plain-argument");
  // The name must be a string: unlike a value of the wrong kind, a wrong or missing name throws.
  EXPECT_NE(RunExpectingException("cl.hasSwitch(1)").find("TypeError"), std::string::npos);
  EXPECT_NE(RunExpectingException("cl.appendSwitch()").find("TypeError"), std::string::npos);
}

TEST_F(CommandLineModuleTest, VariablesAreTheProcesssOwnAndSeenByChildren) {
  // An unset variable is null, not an empty string.
  EXPECT_TRUE(RunToBool("env.getVar('KESTRANE_MODULE_TEST_VAR') === null"));
  EXPECT_FALSE(RunToBool("env.hasVar('KESTRANE_MODULE_TEST_VAR')"));
  EXPECT_TRUE(RunToBool("env.setVar('KESTRANE_MODULE_TEST_VAR', 'caf\\u00e9')"));
  EXPECT_TRUE(RunToBool("env.hasVar('KESTRANE_MODULE_TEST_VAR')"));
  EXPECT_EQ(RunToString("env.getVar('KESTRANE_MODULE_TEST_VAR')"), "caf\xc3\xa9");
  // The shell started by popen inherits this process's environment, so it prints the value only if
  // setVar changed the real one.
  FILE* child = popen("printf %s \"$KESTRANE_MODULE_TEST_VAR\"", "r");
  ASSERT_TRUE(child);
  char seen[32] = {};
  // One byte less than the array is asked for, so the text stays terminated. The five bytes
  // expected, with é as two in UTF-8, fit easily.
  const size_t length = fread(seen, 1, sizeof(seen) - 1, child);
  pclose(child);
  EXPECT_EQ(std::string(seen, length), "caf\xc3\xa9");
  // A name with an equals sign is refused by answering false, not by an exception.
  EXPECT_FALSE(RunToBool("env.setVar('A=B', 'x')")) << "a name that cannot be a variable's";
  EXPECT_NE(RunExpectingException("env.setVar('X')").find("TypeError"), std::string::npos);
}

TEST_F(CommandLineModuleTest, CrashReportingSupportExportsNothing) {
  // getOwnPropertyNames also counts properties that are not enumerable, which Object.keys would
  // miss.
  EXPECT_EQ(RunToString("Object.getOwnPropertyNames(crash).length"), "0");
}

}  // namespace
}  // namespace api
