#include "engine/base/strings/text_direction.h"

#include <gtest/gtest.h>

namespace base::i18n {
namespace {

TEST(TextDirection, LanguageSubtagDecides) {
  struct Case {
    const char* locale;
    TextDirection direction;
  };
  const Case kCases[] = {
      {"ar", TextDirection::kRightToLeft},
      {"fa-IR", TextDirection::kRightToLeft},
      {"he_IL", TextDirection::kRightToLeft},
      {"UR", TextDirection::kRightToLeft},
      {"iw", TextDirection::kRightToLeft},
      {"ar.UTF-8", TextDirection::kRightToLeft},
      {"en-US", TextDirection::kLeftToRight},
      {"fr", TextDirection::kLeftToRight},
      // A region or a longer language that only starts like a right-to-left one does not count.
      {"en-AR", TextDirection::kLeftToRight},
      {"arn", TextDirection::kLeftToRight},
      {"", TextDirection::kLeftToRight},
      {"-", TextDirection::kLeftToRight},
  };
  for (const Case& test_case : kCases) {
    EXPECT_EQ(GetTextDirectionForLocale(test_case.locale), test_case.direction) << test_case.locale;
  }
}

}  // namespace
}  // namespace base::i18n
