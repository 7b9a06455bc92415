#pragma once

// The ISO 3166 country code of the user's locale, for the app object: the territory of the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty ("de_AT.UTF-8" -> "AT"); when that locale names no
// territory, the territory of the system's default locale (LANG in /etc/default/locale or /etc/locale.conf).
// Empty unless the territory found has exactly two characters.

#include <string>
#include <string_view>

namespace api {

std::string GetLocaleCountryCode();

// The territory of a POSIX locale name, between its "_" and its encoding or modifier; empty when it has none.
std::string_view TerritoryOfPosixLocale(std::string_view locale);

// The value of LANG in the text of a locale file such as /etc/default/locale (quotes removed); empty when
// there is none.
std::string LangOfLocaleFile(std::string_view text);

}  // namespace api
