#include "engine/base/system_locale.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(SystemLocaleTest, LanguageTagDropsEncodingAndModifier) {
  const struct {
    const char* locale;
    const char* tag;
  } kCases[] = {
      {"de_AT.UTF-8@euro", "de-AT"}, {"pt_BR.utf8", "pt-BR"}, {"fr", "fr"},  {"sr_RS@latin", "sr-RS"}, {"C", "en-US"},
      {"C.UTF-8", "en-US"},          {"POSIX", "en-US"},      {"", "en-US"},
  };
  for (const auto& test_case : kCases) {
    EXPECT_EQ(LanguageTagFromPosixLocale(test_case.locale), test_case.tag) << test_case.locale;
  }
}

}  // namespace
}  // namespace base
