#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

// The locale the user runs the process in, as a language tag ("en-US", "pt-BR", "fr"): the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, without its encoding and modifier. "en-US" when that is
// the C or POSIX locale, or when none is set.
std::string GetSystemLocale();

// The user's languages, most preferred first, as language tags without repeats: the entries of LANGUAGE (a
// ':'-separated list of POSIX locale names; C and POSIX entries are skipped), then the system locale.
std::vector<std::string> GetPreferredLanguages();

// The language tag of one POSIX locale name ("de_AT.UTF-8@euro" -> "de-AT"); "en-US" for "", "C" and
// "POSIX".
std::string LanguageTagFromPosixLocale(std::string_view locale);

}  // namespace base
