/*
 * Turns a switch's joined value back into a list of schemes. Pieces "a", " b" and "" between
 * separators give {"a", "b"}.
 */
#include "src/runtime/scheme_privilege_switches.h"

#include <string_view>

#include "engine/base/strings/string_split.h"
#include "engine/content/common/content_switches.h"

namespace runtime {

std::vector<std::string> SchemesFromSwitch(const base::CommandLine& command_line, const char* switch_name) {
  if (!command_line.HasSwitch(switch_name)) return {};
  // The separator is a single char, hence the view's explicit length of 1.
  return base::SplitString(command_line.GetSwitchValueASCII(switch_name),
                           std::string_view(&content::kSchemeListSeparator, 1), base::TRIM_WHITESPACE,
                           base::SPLIT_WANT_NONEMPTY);
}

}  // namespace runtime
