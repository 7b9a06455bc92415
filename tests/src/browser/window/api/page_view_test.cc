/*
 * Checks how the WebContentsView constructor refuses bad arguments and how PageView::Create passes
 * preferences on. The fixture exposes the module's constructor to scripts; the calls under test
 * all end in an exception, so no view comes out of them.
 */
#include "src/browser/window/api/page_view.h"

#include <gtest/gtest.h>

#include <string>

#include "src/binding/event_emitter_template.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

class PageViewTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // A fatal failure in the base SetUp() only returns from that function, so it is checked here
    // before the script context is used.
    if (HasFatalFailure()) return;
    binding::SetEventEmitterPrototype(
        isolate(), Run("require('events').EventEmitter.prototype").ToLocalChecked().As<v8::Object>());
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializePageViewModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("exports", exports);
    Run("globalThis.WebContentsView = exports.WebContentsView;");
  }
};

// The options are checked in order before any page is asked for; what their getters throw comes out as it is.
TEST_F(PageViewTest, OptionsThatCannotBeUsedAreRefusedWithTheirOwnError) {
  struct Case {
    const char* arguments;
    std::string expected;
  };
  // Where two options are bad, the first one checked decides: null webPreferences hides the bad
  // webContents in the fourth case, while the fifth, with usable webPreferences, gets as far as
  // webContents.
  const Case cases[] = {
      {"undefined", std::string("Error: ") + kOptionsNotObjectMessage},
      {"'page'", std::string("Error: ") + kOptionsNotObjectMessage},
      {"{webPreferences: 3}", std::string("Error: ") + kWebPreferencesNotObjectMessage},
      {"{webPreferences: null, webContents: {}}", std::string("Error: ") + kWebPreferencesNotObjectMessage},
      {"{webPreferences: {}, webContents: {}}", std::string("Error: ") + kPageOptionNotPageMessage},
      // Given is given, even when it is null.
      {"{webContents: null}", std::string("Error: ") + kPageOptionNotPageMessage},
      {"{get webPreferences() { throw new RangeError('asked'); }}", "RangeError: asked"},
      {"{webPreferences: {get show() { throw new RangeError('show'); }}}", "RangeError: show"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.arguments);
    EXPECT_EQ(RunExpectingException(std::string("new WebContentsView(") + test_case.arguments + ")"),
              test_case.expected);
  }
  EXPECT_EQ(RunExpectingException("WebContentsView()"), "Error: Must be called with 'new'");
}

TEST_F(PageViewTest, CreateHandsThePreferencesToTheConstructor) {
  v8::Local<v8::Object> web_preferences =
      Run("({get show() { throw new RangeError('read by the constructor'); }})").ToLocalChecked().As<v8::Object>();
  // Opened after the script above has run, so what it catches can only come from Create().
  v8::TryCatch try_catch(isolate());
  // The getter throws only when show is read, so the RangeError proves the preferences were used;
  // the caller gets null with the exception pending.
  EXPECT_EQ(PageView::Create(isolate(), web_preferences), nullptr);
  ASSERT_TRUE(try_catch.HasCaught());
  EXPECT_EQ(ToUtf8(try_catch.Exception()), "RangeError: read by the constructor");
}

}  // namespace
}  // namespace api
