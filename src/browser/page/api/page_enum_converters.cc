/*
 * Turns page enumerations into script texts and script texts back into enumerators. Outgoing
 * values index a text array behind a bounds check, so a value outside the array still yields a
 * text. Incoming values are looked up in name tables that pair a text with an enumerator. The
 * converters at the end hand script values to these functions, and the save format goes to its
 * table directly.
 */
#include "src/browser/page/api/page_enum_converters.h"

#include <cstdint>

namespace api {
namespace {

using content::WindowOpenDisposition;

// The dispositions 1 to 7, at their value minus one.
constexpr std::array<std::string_view, 7> kDispositionTexts{
    kCurrentTabDispositionText,
    kOtherDispositionText,  // singleton tab
    "foreground-tab",
    "background-tab",
    "new-window",  // popup
    "new-window",
    "save-to-disk",
};

// Indexed by the enumerator's own value, so the order must follow PageType: kWebView is 4 and
// reads "webview". A new enumerator needs its text at the matching place.
constexpr std::array<std::string_view, 6> kPageTypeTexts{
    "backgroundPage", "window", "browserView", "remote", "webview", "offscreen",
};

}  // namespace

// Ordered by name, not by value: the entries hold 0, 2, 4 and 1. Remote and offscreen have no
// entry, so this option cannot select them.
constexpr std::array<binding::EnumNameEntry, 4> kPageTypeOptionNames{{
    binding::EnumName("backgroundPage", static_cast<int32_t>(PageType::kBackgroundPage)),
    binding::EnumName("browserView", static_cast<int32_t>(PageType::kBrowserView)),
    binding::EnumName("webview", static_cast<int32_t>(PageType::kWebView)),
    binding::EnumName("window", static_cast<int32_t>(PageType::kWindow)),
}};
// Stops the build when an entry is added out of name order.
static_assert(binding::IsSortedByName(kPageTypeOptionNames));

constexpr std::array<binding::EnumNameEntry, 3> kSavePageTypeNames{{
    binding::EnumName("htmlcomplete", static_cast<int32_t>(content::SavePageType::kAsCompleteHtml)),
    binding::EnumName("htmlonly", static_cast<int32_t>(content::SavePageType::kAsOnlyHtml)),
    binding::EnumName("mhtml", static_cast<int32_t>(content::SavePageType::kAsMhtml)),
}};
static_assert(binding::IsSortedByName(kSavePageTypeNames));

std::string_view OpenDispositionText(WindowOpenDisposition disposition) {
  // The subtraction is unsigned: disposition 0 wraps to 4294967295 and fails the bounds check like
  // 8 (index 7) does, so both read "other", while 1 gives index 0, "default".
  const uint32_t index = static_cast<uint32_t>(disposition) - 1;
  return index < kDispositionTexts.size() ? kDispositionTexts[index] : kOtherDispositionText;
}

std::string_view PageTypeText(PageType type) {
  const uint32_t index = static_cast<uint32_t>(type);
  return index < kPageTypeTexts.size() ? kPageTypeTexts[index] : std::string_view();
}

bool PageTypeFromOptionValue(v8::Isolate* isolate, v8::Local<v8::Value> value, PageType* type) {
  return binding::LookupEnumByName(isolate, value, kPageTypeOptionNames, type);
}

}  // namespace api

namespace binding {

v8::Local<v8::Value> Converter<content::WindowOpenDisposition>::ToScript(v8::Isolate* isolate,
                                                                         content::WindowOpenDisposition disposition) {
  return ConvertToScript(isolate, api::OpenDispositionText(disposition));
}

v8::Local<v8::Value> Converter<api::PageType>::ToScript(v8::Isolate* isolate, api::PageType type) {
  return ConvertToScript(isolate, api::PageTypeText(type));
}

bool Converter<content::SavePageType>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                  content::SavePageType* out) {
  // The script's text is lower-cased before the comparison, so "HTMLOnly" finds "htmlonly"; table
  // names must therefore stay in lower case.
  return LookupEnumByName(isolate, value, api::kSavePageTypeNames, out, LowerCaseAscii());
}

}  // namespace binding
