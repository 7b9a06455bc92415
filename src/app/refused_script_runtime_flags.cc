/*
 * Binary-searches the refused-flag table for each argument's name, which relies on the sort order
 * asserted at compile time.
 */
#include "src/app/refused_script_runtime_flags.h"

#include <algorithm>
#include <iterator>

namespace app {
namespace {

static_assert(std::size(kRefusedScriptRuntimeFlags) == 5);
static_assert(std::is_sorted(std::begin(kRefusedScriptRuntimeFlags), std::end(kRefusedScriptRuntimeFlags)));

}  // namespace

std::optional<std::string_view> FindRefusedScriptRuntimeFlag(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    // Without "=", find returns npos and substr keeps the whole argument; "--test=1" becomes
    // "--test".
    const std::string_view name = std::string_view(argument).substr(0, argument.find('='));
    auto it = std::lower_bound(std::begin(kRefusedScriptRuntimeFlags), std::end(kRefusedScriptRuntimeFlags), name);
    // Returns the table's own constant text, so the view outlives `arguments`.
    if (it != std::end(kRefusedScriptRuntimeFlags) && *it == name) return *it;
  }
  return std::nullopt;
}

}  // namespace app
