/*
 * Keeps one map from world id to settings: setting an id again replaces its whole entry, and a
 * lookup answers nullopt for an unknown id.
 */
#include "engine/renderer/web/isolated_world_settings.h"

#include <utility>

namespace web {
namespace {

std::map<int, IsolatedWorldSettings>& Settings() {
  static std::map<int, IsolatedWorldSettings> settings;
  return settings;
}

}  // namespace

void SetIsolatedWorldSettings(int world_id, IsolatedWorldSettings settings) {
  Settings()[world_id] = std::move(settings);
}

std::optional<IsolatedWorldSettings> IsolatedWorldSettingsOf(int world_id) {
  auto it = Settings().find(world_id);
  if (it == Settings().end()) return std::nullopt;
  return it->second;
}

// The live map: later sets and clears show through the reference.
const std::map<int, IsolatedWorldSettings>& AllIsolatedWorldSettings() { return Settings(); }

void ClearIsolatedWorldSettingsForTesting() { Settings().clear(); }

}  // namespace web
