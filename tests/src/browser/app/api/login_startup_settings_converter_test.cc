// Login-item settings from script and back.

#include "src/browser/app/api/login_startup_settings_converter.h"

#include <gtest/gtest.h>

#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

using LoginStartupSettingsConverterTest = testing_support::BindingTest;

// Reading overwrites only the fields whose keys are present with the right type. An empty object
// therefore succeeds and changes nothing.
TEST_F(LoginStartupSettingsConverterTest, ReadingTakesOnlyItsSixKeys) {
  LoginStartupSettings settings;
  // Set to true beforehand because false is what a reset would leave: this way an untouched field
  // can be told from a cleared one.
  settings.restore_state = true;
  ASSERT_TRUE(binding::ConvertFromScript(isolate(), Run("({})").ToLocalChecked(), &settings));
  EXPECT_FALSE(settings.open_at_login);
  EXPECT_TRUE(settings.enabled);
  EXPECT_TRUE(settings.restore_state);

  // The text is unescaped twice, by C++ and then by script, so the four backslashes in the path
  // end up as one.
  ASSERT_TRUE(binding::ConvertFromScript(isolate(),
                                         Run("({ openAtLogin: true, openAsHidden: 1, path: 'C:\\\\app.exe', "
                                             "args: ['--hidden', '\\u00e9'], name: 'App', enabled: false, "
                                             "restoreState: false })")
                                             .ToLocalChecked(),
                                         &settings));
  EXPECT_TRUE(settings.open_at_login);
  EXPECT_FALSE(settings.open_as_hidden);  // 1 is not a boolean
  EXPECT_EQ(settings.path, u"C:\\app.exe");
  EXPECT_EQ(settings.args, (std::vector<std::u16string>{u"--hidden", u"\u00e9"}));
  EXPECT_EQ(settings.name, u"App");
  EXPECT_FALSE(settings.enabled);
  EXPECT_TRUE(settings.restore_state);  // not a key that is read

  // One element that isn't a string drops the whole array: the field keeps its former value and
  // doesn't end up as just "a". The conversion as a whole still succeeds, and fails only when the
  // value isn't an object, like the string below.
  LoginStartupSettings mixed;
  mixed.args = {u"kept"};
  ASSERT_TRUE(binding::ConvertFromScript(isolate(), Run("({ args: ['a', 1] })").ToLocalChecked(), &mixed));
  EXPECT_EQ(mixed.args, (std::vector<std::u16string>{u"kept"}));
  EXPECT_FALSE(binding::ConvertFromScript(isolate(), Run("'settings'").ToLocalChecked(), &mixed));
}

// `path` and `args` belong to the question and are left out of the answer at the top level, though
// each launch item has its own.
TEST_F(LoginStartupSettingsConverterTest, WritingLeavesOutWhatIsOnlyAsked) {
  LoginStartupSettings settings;
  settings.open_at_login = true;
  settings.path = u"/should/not/appear";
  settings.args = {u"--nor-this"};
  settings.was_opened_as_hidden = true;
  settings.launch_items = {{u"App", u"C:\\app.exe", u"user", {u"--a"}, true},
                           {u"Helper", u"C:\\helper.exe", u"machine", {}, false}};
  SetGlobal("written", binding::ConvertToScript(isolate(), settings));
  EXPECT_EQ(RunToString("Object.keys(written).join()"),
            "launchItems,executableWillLaunchAtLogin,openAtLogin,openAsHidden,restoreState,wasOpenedAtLogin,"
            "wasOpenedAsHidden");
  // The items' keys are written as name, path, args, scope, enabled, which isn't the order of the
  // initialisers above, where the scope comes before the arguments. An item without arguments gets
  // an empty array.
  EXPECT_EQ(RunToString("JSON.stringify(written.launchItems)"),
            R"([{"name":"App","path":"C:\\app.exe","args":["--a"],"scope":"user","enabled":true},)"
            R"({"name":"Helper","path":"C:\\helper.exe","args":[],"scope":"machine","enabled":false}])");
  EXPECT_TRUE(RunToBool("written.openAtLogin && written.wasOpenedAsHidden && !written.restoreState"));
}

}  // namespace
}  // namespace api
