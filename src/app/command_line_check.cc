/*
 * Walks the arguments once, carrying over only whether the previous one looked like a URL.
 */
#include "src/app/command_line_check.h"

#include <locale>

namespace app {
namespace {

bool IsUrlLike(const std::u16string& argument) {
  const size_t colon = argument.find(u':');
  // In "C:\x" the colon is at index 1, so it is refused; "ab:" has it at 2. This also guarantees
  // that argument[0] exists below.
  if (colon == std::u16string::npos || colon < 2) return false;
  const std::locale locale;
  const auto& classes = std::use_facet<std::ctype<wchar_t>>(locale);
  if (!classes.is(std::ctype_base::alpha, static_cast<wchar_t>(argument[0]))) return false;
  for (size_t i = 0; i < colon; ++i) {
    if (classes.is(std::ctype_base::space, static_cast<wchar_t>(argument[i]))) return false;
  }
  return true;
}

}  // namespace

bool CheckCommandLineArguments(const std::vector<std::u16string>& arguments) {
  bool previous_was_url_like = false;
  for (const std::u16string& argument : arguments) {
    // Tested before the URL rule, so a URL followed by "--" passes.
    if (argument == u"--") return true;
    if (previous_was_url_like) return false;
    previous_was_url_like = IsUrlLike(argument);
  }
  return true;
}

}  // namespace app
