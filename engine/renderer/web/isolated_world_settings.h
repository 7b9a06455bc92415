#pragma once

// The settings of isolated worlds, for the whole renderer process: a world's security origin, its content-security
// policy, a human-readable name and one more text the runtime leaves empty. Set by world id; renderer main thread.

#include <map>
#include <optional>
#include <string>

namespace web {

struct IsolatedWorldSettings {
  std::string security_origin;
  std::string content_security_policy;
  std::string human_readable_name;
  std::string stable_id;
};

void SetIsolatedWorldSettings(int world_id, IsolatedWorldSettings settings);
std::optional<IsolatedWorldSettings> IsolatedWorldSettingsOf(int world_id);
// Every world's settings, by world id.
const std::map<int, IsolatedWorldSettings>& AllIsolatedWorldSettings();
void ClearIsolatedWorldSettingsForTesting();

}  // namespace web
