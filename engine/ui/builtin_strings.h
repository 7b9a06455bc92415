#pragma once

// The toolkit's own localized strings, in the built-in locale. A locale's pack may replace any of them.

#include <string>

namespace ui {

// The locale whose strings are built in, loaded when no pack matches the asked locale.
inline constexpr char kBuiltinLocale[] = "en-US";

// The percentage by which the toolkit scales its UI font for this locale, as decimal digits ("100": the
// font's own size). Locales whose script needs larger glyphs to stay legible give more.
inline constexpr int kUiFontScalePercentMessageId = 400;
// A count too large to show, "$1" standing for the largest that is shown ("99+").
inline constexpr int kSaturatedCountMessageId = 52362;
// The accessible descriptions of the application badge (plural messages, see plural_message.h): a count above
// the largest shown, a badge without a number, and a count.
inline constexpr int kBadgeSaturatedDescriptionMessageId = 52363;
inline constexpr int kBadgeWithoutNumberDescriptionMessageId = 52364;
inline constexpr int kBadgeCountDescriptionMessageId = 52365;

// The save dialog's file types: every file, and a type the system has no description of, "$1" standing for its
// extension in upper case.
inline constexpr int kAllFilesFilterMessageId = 52215;
inline constexpr int kUnknownFileTypeMessageId = 52216;

// The default font families of web pages, one message per (family, script): the families of a Linux
// desktop's usual fonts. Messages kDefaultFontMessageIdBase to kDefaultFontMessageIdBase +
// kDefaultFontMessageCount - 1.
inline constexpr int kDefaultFontMessageIdBase = 13000;
inline constexpr int kDefaultFontMessageCount = 35;

// The built-in text of `message_id`; null when none is built in.
const std::u16string* FindBuiltinString(int message_id);

}  // namespace ui
