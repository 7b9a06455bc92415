// The page's enumerations as script texts: dispositions and page types out, page-type options and save
// formats in.

#include "src/browser/page/api/page_enum_converters.h"

#include <gtest/gtest.h>

#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

using PageEnumConvertersTest = testing_support::BindingTest;

TEST_F(PageEnumConvertersTest, DispositionsOutsideTheTableGiveTheDefaultText) {
  // The fallback text is "other"; "default" is the text of value 1 alone. The fallback also covers
  // gaps between known values, such as 0 and 2, and 5 and 6 share one text.
  struct Case {
    int value;
    const char* text;
  } cases[] = {{0, "other"},          {1, "default"},    {2, "other"},      {3, "foreground-tab"},
               {4, "background-tab"}, {5, "new-window"}, {6, "new-window"}, {7, "save-to-disk"},
               {8, "other"},          {-1, "other"},     {11, "other"},     {2147483647, "other"}};
  for (const Case& c : cases) {
    // The cast makes values that may have no enumerator, such as -1 or 2147483647, so the
    // converter has to cope with numbers outside its table.
    SetGlobal("text", binding::ConvertToScript(isolate(), static_cast<content::WindowOpenDisposition>(c.value)));
    EXPECT_EQ(RunToString("text"), c.text) << c.value;
  }
}

TEST_F(PageEnumConvertersTest, PageTypesOutsideZeroToFiveGiveTheEmptyText) {
  // Indexed by the page type's number: 0 gives "backgroundPage", 5 gives "offscreen", and 6 is the
  // first number past the end.
  const char* expected[] = {"backgroundPage", "window", "browserView", "remote", "webview", "offscreen", ""};
  for (int type = 0; type <= 6; ++type) {
    SetGlobal("text", binding::ConvertToScript(isolate(), static_cast<PageType>(type)));
    // Checks that the result is a string at all, so an empty text for 6 cannot be mistaken for
    // undefined or null.
    EXPECT_TRUE(RunToBool("typeof text === 'string'")) << type;
    EXPECT_EQ(RunToString("text"), expected[type]) << type;
  }
  // Tested apart from the loop, because -1 cannot index the array of expected texts.
  SetGlobal("text", binding::ConvertToScript(isolate(), static_cast<PageType>(-1)));
  EXPECT_EQ(RunToString("text"), "");
}

TEST_F(PageEnumConvertersTest, PageTypeOptionsTakeFourExactNames) {
  // `type` is what the output holds after the call; in refused rows that is the value it was
  // preset to.
  struct Case {
    const char* source;
    bool found;
    PageType type;
  } cases[] = {
      {"'backgroundPage'", true, PageType::kBackgroundPage},
      {"'browserView'", true, PageType::kBrowserView},
      {"'webview'", true, PageType::kWebView},
      {"'window'", true, PageType::kWindow},
      // Offscreen pages come from their own option, remote ones only from adoption.
      {"'offscreen'", false, PageType::kRemote},
      {"'remote'", false, PageType::kRemote},
      {"'Window'", false, PageType::kRemote},
      {"'webView'", false, PageType::kRemote},
      {"' window'", false, PageType::kRemote},
      {"''", false, PageType::kRemote},
      {"1", false, PageType::kRemote},
      {"undefined", false, PageType::kRemote},
  };
  for (const Case& c : cases) {
    // Preset to a type that no accepted name produces, so the check shows that a refused value
    // leaves the output untouched.
    PageType type = PageType::kRemote;
    EXPECT_EQ(PageTypeFromOptionValue(isolate(), Run(c.source).ToLocalChecked(), &type), c.found) << c.source;
    EXPECT_EQ(type, c.type) << c.source;
  }
}

TEST_F(PageEnumConvertersTest, SaveFormatsAreLowerCasedAsciiOnly) {
  // Matching is done on the lower-cased text: 'HTMLComplete' becomes "htmlcomplete" and is found.
  // Spaces are not trimmed, and numbers, undefined and objects are refused, not turned into text.
  struct Case {
    const char* source;
    bool converts;
    content::SavePageType type;
  } cases[] = {
      {"'htmlonly'", true, content::SavePageType::kAsOnlyHtml},
      {"'HTMLComplete'", true, content::SavePageType::kAsCompleteHtml},
      {"'MHTML'", true, content::SavePageType::kAsMhtml},
      // Only A to Z change case: a dotless capital I stays what it is.
      {"'\\u0130TMLONLY'", false, content::SavePageType::kUnknown},
      {"' mhtml'", false, content::SavePageType::kUnknown},
      {"'mhtml '", false, content::SavePageType::kUnknown},
      {"'html'", false, content::SavePageType::kUnknown},
      {"''", false, content::SavePageType::kUnknown},
      {"5", false, content::SavePageType::kUnknown},
      {"undefined", false, content::SavePageType::kUnknown},
      {"({})", false, content::SavePageType::kUnknown},
  };
  for (const Case& c : cases) {
    // Set anew for each row, so a format accepted in one row cannot carry over into a later row
    // that must be refused.
    content::SavePageType type = content::SavePageType::kUnknown;
    EXPECT_EQ(binding::ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &type), c.converts) << c.source;
    EXPECT_EQ(type, c.type) << c.source;
  }
}

}  // namespace
}  // namespace api
