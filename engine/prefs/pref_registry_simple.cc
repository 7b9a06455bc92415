/*
 * Keeps the default value of each registered preference in a map by path. The typed methods wrap
 * their default in a base::Value and pass it to Register, which stops the process on a malformed,
 * overlapping or repeated path; GetDefaultValue looks up what was stored.
 */
#include "engine/prefs/pref_registry_simple.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/prefs/pref_path.h"

namespace prefs {

PrefRegistrySimple::PrefRegistrySimple() = default;
PrefRegistrySimple::~PrefRegistrySimple() = default;

void PrefRegistrySimple::RegisterBooleanPref(std::string_view path, bool default_value) {
  Register(path, base::Value(default_value));
}

void PrefRegistrySimple::RegisterIntegerPref(std::string_view path, int default_value) {
  Register(path, base::Value(default_value));
}

void PrefRegistrySimple::RegisterStringPref(std::string_view path, std::string_view default_value) {
  Register(path, base::Value(default_value));
}

void PrefRegistrySimple::RegisterFilePathPref(std::string_view path, const base::FilePath& default_value) {
  Register(path, base::Value(default_value.value()));
}

void PrefRegistrySimple::RegisterListPref(std::string_view path, base::Value::List default_value) {
  Register(path, base::Value(std::move(default_value)));
}

void PrefRegistrySimple::RegisterDictionaryPref(std::string_view path, base::Value::Dict default_value) {
  Register(path, base::Value(std::move(default_value)));
}

// Entries are not removed and map nodes do not move, so the pointer outlasts later registrations
// and stays good as long as the registry.
const base::Value* PrefRegistrySimple::GetDefaultValue(std::string_view path) const {
  auto it = defaults_.find(path);
  return it == defaults_.end() ? nullptr : &it->second;
}

void PrefRegistrySimple::Register(std::string_view path, base::Value default_value) {
  CHECK(IsValidPrefPath(path)) << "not a preference path: \"" << path << "\"";
  // A preference inside another would be wiped by every write of the outer one.
  for (const auto& entry : defaults_) {
    const std::string& registered = entry.first;
    std::string_view shorter = registered.size() < path.size() ? std::string_view(registered) : path;
    std::string_view longer = registered.size() < path.size() ? path : std::string_view(registered);
    // With "proxy" registered, "proxy.mode" is stopped because a dot stands at index 5, while
    // "proxy_mode" passes. The order of registration makes no difference. Equal paths pass this
    // check and are caught by the insertion below.
    CHECK(!(longer.size() > shorter.size() && longer.starts_with(shorter) && longer[shorter.size()] == '.'))
        << "preference " << path << " overlaps " << registered;
  }
  bool inserted = defaults_.emplace(std::string(path), std::move(default_value)).second;
  CHECK(inserted) << "preference registered twice: " << path;
}

}  // namespace prefs
