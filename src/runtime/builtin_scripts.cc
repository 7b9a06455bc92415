/*
 * Finds built-in scripts by binary search over their sorted ids and builds the ids of init
 * scripts.
 */
#include "src/runtime/builtin_scripts.h"

#include <algorithm>

namespace runtime {

const BuiltinScript* FindBuiltinScript(std::string_view id) {
  std::span<const BuiltinScript> scripts = BuiltinScripts();
  auto found = std::lower_bound(scripts.begin(), scripts.end(), id,
                                [](const BuiltinScript& script, std::string_view key) { return script.id < key; });
  // The search yields the first id not below the wanted one, which may be another script's.
  if (found == scripts.end() || found->id != id) return nullptr;
  return &*found;
}

std::string InitScriptId(std::string_view type_name) {
  std::string id = kBuiltinScriptIdPrefix;
  id.append(type_name);
  id.append("_init");
  return id;
}

}  // namespace runtime
