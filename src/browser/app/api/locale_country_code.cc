/*
 * Derives a two-character country code from POSIX locale names. The environment is asked first,
 * and the system's locale files are read only when its locale yields no territory. Both sources
 * give a whole locale name, which one parser cuts down to the territory; the length is checked
 * once at the end.
 */
#include "src/browser/app/api/locale_country_code.h"

#include <memory>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/process/environment.h"
#include "engine/base/strings/string_split.h"

namespace api {

namespace {

constexpr const char* kUserLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
constexpr const char* kSystemLocaleFiles[] = {"/etc/default/locale", "/etc/locale.conf"};

std::string UserLocale() {
  std::unique_ptr<base::Environment> environment = base::Environment::Create();
  for (const char* variable : kUserLocaleVariables) {
    std::string value;
    // The first variable with text decides, even if it names no territory: LC_ALL=C hides
    // LANG=de_AT, and the system files are asked next.
    if (environment->GetVar(variable, &value) && !value.empty()) return value;
  }
  return {};
}

std::string SystemLocale() {
  for (const char* file : kSystemLocaleFiles) {
    std::string text;
    if (!base::ReadFileToString(base::FilePath(file), &text)) continue;
    std::string lang = LangOfLocaleFile(text);
    if (!lang.empty()) return lang;
  }
  return {};
}

}  // namespace

std::string_view TerritoryOfPosixLocale(std::string_view locale) {
  size_t start = locale.find('_');
  if (start == std::string_view::npos) return {};
  std::string_view rest = locale.substr(start + 1);
  return rest.substr(0, rest.find_first_of(".@"));
}

std::string LangOfLocaleFile(std::string_view text) {
  for (const std::string& line : base::SplitString(text, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    std::string_view entry(line);
    if (!entry.starts_with("LANG=")) continue;
    entry.remove_prefix(5);
    // The size test keeps a lone quote from matching itself as both ends, which would make size()
    // - 2 wrap around.
    if (entry.size() >= 2 && (entry.front() == '"' || entry.front() == '\'') && entry.back() == entry.front()) {
      entry = entry.substr(1, entry.size() - 2);
    }
    return std::string(entry);
  }
  return {};
}

std::string GetLocaleCountryCode() {
  // A view into one of the two strings below, so both live at function scope, not inside the
  // branch.
  std::string_view territory;
  std::string user_locale = UserLocale();
  territory = TerritoryOfPosixLocale(user_locale);
  std::string system_locale;
  if (territory.empty()) {
    system_locale = SystemLocale();
    territory = TerritoryOfPosixLocale(system_locale);
  }
  // "es_419" gives "419", three characters, and so an empty result.
  return territory.size() == 2 ? std::string(territory) : std::string();
}

}  // namespace api
