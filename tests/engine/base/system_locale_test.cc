/*
 * Checks how POSIX locale names become language tags and how the preferred language list is built
 * from environment variables. The second test sets the variables for one row at a time and then
 * asks for the list, which falls back to en-US when nothing usable is left.
 */
#include "engine/base/system_locale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_environment_variable.h"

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

TEST(SystemLocaleTest, PreferredLanguagesListLanguageThenTheSystemLocale) {
  // In the row with repeats, LANGUAGE yields only pt-BR: the empty entry, C and POSIX are dropped,
  // and pt_BR.utf8 maps to a tag already listed. LC_ALL then adds it-IT and hides de_DE in LANG.
  const struct {
    std::optional<std::string> language;
    std::optional<std::string> lc_all;
    std::optional<std::string> lang;
    std::vector<std::string> expected;
  } kCases[] = {
      {std::nullopt, std::nullopt, std::nullopt, {"en-US"}},
      {std::nullopt, std::nullopt, "de_DE.UTF-8", {"de-DE"}},
      {"fr_CA:fr:en", std::nullopt, "de_DE.UTF-8", {"fr-CA", "fr", "en", "de-DE"}},
      // Repeats and the C locale are dropped; LC_ALL goes before LANG.
      {"pt_BR::C:pt_BR.utf8:POSIX", "it_IT", "de_DE", {"pt-BR", "it-IT"}},
      {"es", "es", std::nullopt, {"es"}},
      {"", std::nullopt, "C", {"en-US"}},
  };
  for (const auto& test_case : kCases) {
    testing_support::ScopedEnvironmentVariable language("LANGUAGE", test_case.language);
    testing_support::ScopedEnvironmentVariable lc_all("LC_ALL", test_case.lc_all);
    // Kept out of play in each row, so a value from the machine running the test cannot change the
    // result.
    testing_support::ScopedEnvironmentVariable lc_messages("LC_MESSAGES", std::nullopt);
    testing_support::ScopedEnvironmentVariable lang("LANG", test_case.lang);
    EXPECT_EQ(GetPreferredLanguages(), test_case.expected) << test_case.language.value_or("(unset)");
  }
}

}  // namespace
}  // namespace base
