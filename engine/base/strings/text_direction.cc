#include "engine/base/strings/text_direction.h"

#include <algorithm>
#include <iterator>

#include "engine/base/strings/string_util.h"

namespace base::i18n {

namespace {

// Languages whose main script is written right to left (Arabic, Hebrew, Thaana, N'Ko, Syriac and the
// Arabic-script languages), as ISO 639 codes; "iw" is the older code of Hebrew. Sorted, for the binary search.
constexpr std::string_view kRightToLeftLanguages[] = {"ar",  "ckb", "dv", "fa",  "he", "iw", "ks",
                                                      "nqo", "ps",  "sd", "syr", "ug", "ur", "yi"};

}  // namespace

TextDirection GetTextDirectionForLocale(std::string_view locale) {
  static_assert(std::is_sorted(std::begin(kRightToLeftLanguages), std::end(kRightToLeftLanguages)));
  const std::string language = ToLowerASCII(locale.substr(0, locale.find_first_of("-_.@")));
  return std::binary_search(std::begin(kRightToLeftLanguages), std::end(kRightToLeftLanguages), language)
             ? TextDirection::kRightToLeft
             : TextDirection::kLeftToRight;
}

}  // namespace base::i18n
