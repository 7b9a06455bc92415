#include "engine/ui/builtin_strings.h"

#include <map>

#include "engine/base/memory/no_destructor.h"

namespace ui {

const std::u16string* FindBuiltinString(int message_id) {
  static const base::NoDestructor<std::map<int, std::u16string>> kStrings(std::map<int, std::u16string>{
      {kUiFontScalePercentMessageId, u"100"},
      {kSaturatedCountMessageId, u"$1+"},
      {kBadgeSaturatedDescriptionMessageId,
       u"{COUNT, plural, =1 {More than 1 unread notification} other {More than # unread notifications}}"},
      {kBadgeWithoutNumberDescriptionMessageId, u"Unread notifications"},
      {kBadgeCountDescriptionMessageId,
       u"{COUNT, plural, =0 {No unread notifications} =1 {1 unread notification} other {# unread notifications}}"},
  });
  auto it = kStrings->find(message_id);
  return it == kStrings->end() ? nullptr : &it->second;
}

}  // namespace ui
