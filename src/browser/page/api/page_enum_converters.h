#pragma once

// The page's enumerations as script texts.
//
//   open disposition (events)   foreground-tab, background-tab, new-window, save-to-disk, default; every
//                               other value other
//   page type (type member)     backgroundPage, window, browserView, remote, webview, offscreen; any other
//                               value the empty text
//   page type (options)         backgroundPage, browserView, webview, window, exact names; any other text or
//                               value leaves the type as it was
//   save format (save member)   htmlcomplete, htmlonly, mhtml after ASCII lower-casing; any other text or
//                               value fails the argument
//
// Values to texts never fail.

#include <v8.h>

#include <array>
#include <string_view>

#include "engine/content/browser/save_page_type.h"
#include "engine/content/common/window_open_disposition.h"
#include "src/binding/converter.h"
#include "src/binding/lookup_enum_by_name.h"
#include "src/browser/page/api/page_type.h"

namespace api {

// The disposition texts beyond the four named ones: loading in place, and every disposition without a text.
inline constexpr char kCurrentTabDispositionText[] = "default";
inline constexpr char kOtherDispositionText[] = "other";

// The text of an open disposition and of a page type, as the converters write them.
std::string_view OpenDispositionText(content::WindowOpenDisposition disposition);
std::string_view PageTypeText(PageType type);

// Sets `*type` from a page-type name of the creation options; false, with `*type` unchanged, otherwise.
bool PageTypeFromOptionValue(v8::Isolate* isolate, v8::Local<v8::Value> value, PageType* type);

extern const std::array<binding::EnumNameEntry, 4> kPageTypeOptionNames;
extern const std::array<binding::EnumNameEntry, 3> kSavePageTypeNames;

}  // namespace api

namespace binding {

template <>
struct Converter<content::WindowOpenDisposition> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, content::WindowOpenDisposition disposition);
};

template <>
struct Converter<api::PageType> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, api::PageType type);
};

template <>
struct Converter<content::SavePageType> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::SavePageType* out);
};

}  // namespace binding
