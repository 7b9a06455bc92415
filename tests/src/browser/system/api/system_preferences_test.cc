/*
 * Checks the accent colour format directly and the system preferences object inside a utility
 * process. The process type comes from the command line, so the second part needs a process of its
 * own: one test starts this binary again with --type=utility and an extra switch, and the child
 * runs the fixture test that does the real checks. The parent then judges the child by its exit
 * status and its count of passed tests.
 */
#include "src/browser/system/api/system_preferences.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/process/command_line.h"
#include "engine/win/system_settings_test_controls.h"
#include "engine/win/window.h"
#include "src/binding/event_emitter_template.h"
#include "src/runtime/process_type.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/process_type_test_support.h"

namespace api {
namespace {

TEST(FormatAccentColorTest, RotatesAlphaToTheEndInEightLowerCaseDigits) {
  // The top byte moves to the end: AB leaves the front of ABCDEF12 and gives cdef12ab. Leading
  // zeros are kept, as 00000001 becomes 00000100.
  EXPECT_EQ(system_preferences::FormatAccentColor(0xABCDEF12), "cdef12ab");
  EXPECT_EQ(system_preferences::FormatAccentColor(0x00000001), "00000100");
  EXPECT_EQ(system_preferences::FormatAccentColor(0xFF000000), "000000ff");
}

constexpr char kInUtilitySwitch[] = "system-preferences-in-utility";

// Runs in a utility child (below): the methods answer, nothing is set up, so no broadcast reaches the object.
class SystemPreferencesUtilityChild : public testing_support::BindingTest {};

TEST_F(SystemPreferencesUtilityChild, MethodsAnswerAndNothingIsEmitted) {
  // The switch is given only by the parent test below, so an ordinary run of the whole binary
  // skips this body.
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(kInUtilitySwitch)) GTEST_SKIP() << "runs in a child";
  ASSERT_TRUE(runtime::IsUtilityProcess());
  binding::SetEventEmitterPrototype(isolate(),
                                    Run("require('events').EventEmitter.prototype").ToLocalChecked().As<v8::Object>());
  v8::Local<v8::Object> exports = v8::Object::New(isolate());
  InitializeSystemPreferencesModule(exports, v8::Undefined(isolate()), context(), nullptr);
  SetGlobal("module", exports);
  ASSERT_TRUE(Run("globalThis.heard = 0; globalThis.preferences = module.systemPreferences;"
                  "preferences.on('accent-color-changed', () => heard++); true")
                  .ToLocalChecked()
                  ->IsTrue());
  // A listener is attached by now, so a broadcast that got through would raise heard to 1.
  win::SystemSettingsTestControls::ChangeColorizationColor(0x11223344);
  v8::Local<v8::Value> answers =
      Run("[heard, preferences.getAccentColor(), preferences.getColor('window'),"
          " preferences.getMediaAccessStatus('screen'), preferences.isCompositionEnabled()].join()")
          .ToLocalChecked();
  // The count stays 0, while getAccentColor already gives the new colour: 0x11223344 with its top
  // byte moved last is 22334411. The methods ask the system anew and don't depend on the event.
  EXPECT_EQ(std::string(*v8::String::Utf8Value(isolate(), answers)), "0,22334411,#ffffffff,granted,true");
}

TEST(SystemPreferencesTest, InAUtilityProcessTheMethodsAnswerAndNoEventComes) {
  testing_support::ChildRun run = testing_support::RunTestsInChild(
      "SystemPreferencesUtilityChild.*", {"--type=utility", std::string("--") + kInUtilitySwitch});
  ASSERT_TRUE(run.exited_with_zero) << run.output;
  // A skipped test also ends with exit status zero, so the count of one is what shows that the
  // child's body ran.
  EXPECT_EQ(testing_support::PassedTestCount(run.output), 1) << run.output;
}

}  // namespace
}  // namespace api
