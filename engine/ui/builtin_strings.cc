/*
 * Holds the built-in texts in one map from message id to UTF-16 string and looks them up by id.
 * The map is built on the first lookup and not changed afterwards, so lookups only read it. Texts
 * come back as stored, with "$1", "#" and plural forms still to be filled in by the caller.
 */
#include "engine/ui/builtin_strings.h"

#include <map>

#include "engine/base/memory/no_destructor.h"

namespace ui {

// The result points into the map and is not the caller's to free. It stays valid for the life of
// the process, because the map is neither modified nor destroyed.
const std::u16string* FindBuiltinString(int message_id) {
  // Initialization of a function-local static is thread-safe, so concurrent first calls build one
  // map. Each id needs a single row, since a map keeps only one entry per key. The font rows must
  // cover offsets 0 to kDefaultFontMessageCount - 1 without a gap: with a base of 13000 and 35
  // messages, the last id is 13034, and 13035 gives null.
  static const base::NoDestructor<std::map<int, std::u16string>> kStrings(std::map<int, std::u16string>{
      {kUiFontScalePercentMessageId, u"100"},
      {kSaturatedCountMessageId, u"$1+"},
      {kBadgeSaturatedDescriptionMessageId,
       u"{COUNT, plural, =1 {More than 1 unread notification} other {More than # unread notifications}}"},
      {kBadgeWithoutNumberDescriptionMessageId, u"Unread notifications"},
      {kBadgeCountDescriptionMessageId,
       u"{COUNT, plural, =0 {No unread notifications} =1 {1 unread notification} other {# unread notifications}}"},
      {kAllFilesFilterMessageId, u"All Files"},
      {kUnknownFileTypeMessageId, u"$1 File"},
      {kDefaultFontMessageIdBase + 0, u"URW Chancery L"},
      {kDefaultFontMessageIdBase + 1, u"Noto Nastaliq Urdu"},
      {kDefaultFontMessageIdBase + 2, u"URW Chancery L"},
      {kDefaultFontMessageIdBase + 3, u"URW Chancery L"},
      {kDefaultFontMessageIdBase + 4, u"AR PL UKai CN"},
      {kDefaultFontMessageIdBase + 5, u"AR PL UKai TW"},
      {kDefaultFontMessageIdBase + 6, u"Noto Serif CJK JP"},
      {kDefaultFontMessageIdBase + 7, u"DejaVu Sans Mono"},
      {kDefaultFontMessageIdBase + 8, u"Noto Sans Arabic"},
      {kDefaultFontMessageIdBase + 9, u"DejaVu Sans Mono"},
      {kDefaultFontMessageIdBase + 10, u"DejaVu Sans Mono"},
      {kDefaultFontMessageIdBase + 11, u"Noto Sans Mono CJK SC"},
      {kDefaultFontMessageIdBase + 12, u"Noto Sans Mono CJK TC"},
      {kDefaultFontMessageIdBase + 13, u"Noto Sans Mono CJK JP"},
      {kDefaultFontMessageIdBase + 14, u"DejaVu Sans"},
      {kDefaultFontMessageIdBase + 15, u"Noto Sans Arabic"},
      {kDefaultFontMessageIdBase + 16, u"DejaVu Sans"},
      {kDefaultFontMessageIdBase + 17, u"DejaVu Sans"},
      {kDefaultFontMessageIdBase + 18, u"Noto Sans CJK SC"},
      {kDefaultFontMessageIdBase + 19, u"Noto Sans CJK TC"},
      {kDefaultFontMessageIdBase + 20, u"Noto Sans CJK JP"},
      {kDefaultFontMessageIdBase + 21, u"DejaVu Serif"},
      {kDefaultFontMessageIdBase + 22, u"Noto Naskh Arabic"},
      {kDefaultFontMessageIdBase + 23, u"DejaVu Serif"},
      {kDefaultFontMessageIdBase + 24, u"DejaVu Serif"},
      {kDefaultFontMessageIdBase + 25, u"Noto Serif CJK SC"},
      {kDefaultFontMessageIdBase + 26, u"Noto Serif CJK TC"},
      {kDefaultFontMessageIdBase + 27, u"Noto Serif CJK JP"},
      {kDefaultFontMessageIdBase + 28, u"DejaVu Serif"},
      {kDefaultFontMessageIdBase + 29, u"Noto Naskh Arabic"},
      {kDefaultFontMessageIdBase + 30, u"DejaVu Serif"},
      {kDefaultFontMessageIdBase + 31, u"DejaVu Serif"},
      {kDefaultFontMessageIdBase + 32, u"Noto Serif CJK SC"},
      {kDefaultFontMessageIdBase + 33, u"Noto Serif CJK TC"},
      {kDefaultFontMessageIdBase + 34, u"Noto Serif CJK JP"},
  });
  // A lookup with find adds nothing for an unknown id.
  auto it = kStrings->find(message_id);
  return it == kStrings->end() ? nullptr : &it->second;
}

}  // namespace ui
