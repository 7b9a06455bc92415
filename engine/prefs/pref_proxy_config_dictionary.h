#pragma once

// The proxy configuration as a preference value: a dictionary whose "mode" says how connections find their
// proxy and whose other keys hold what that mode needs.
//
//   mode "direct"          no proxy
//   mode "auto_detect"     the proxy script is discovered on the network
//   mode "pac_script"      "pac_url": the URL of the proxy script
//   mode "fixed_servers"   "server": the proxy servers' text, "bypass_list": hosts reached without them
//   mode "system"          the system's settings
//
// The texts of "server" and "bypass_list" are kept as given; the network layer parses them when it applies
// the configuration.

#include <string_view>

#include "engine/base/values/values.h"

namespace prefs {

class ProxyConfigDictionary {
 public:
  static constexpr char kModeKey[] = "mode";
  static constexpr char kPacUrlKey[] = "pac_url";
  static constexpr char kServerKey[] = "server";
  static constexpr char kBypassListKey[] = "bypass_list";
  // With "pac_script": whether connections fail rather than go direct when the script cannot be had.
  static constexpr char kPacMandatoryKey[] = "pac_mandatory";

  static constexpr char kDirectMode[] = "direct";
  static constexpr char kAutoDetectMode[] = "auto_detect";
  static constexpr char kPacScriptMode[] = "pac_script";
  static constexpr char kFixedServersMode[] = "fixed_servers";
  static constexpr char kSystemMode[] = "system";

  enum class Mode { kDirect = 0, kAutoDetect = 1, kPacScript = 2, kFixedServers = 3, kSystem = 4 };
  // The mode a name stands for (exactly one of the mode texts); false for any other text.
  static bool ParseMode(std::string_view name, Mode* mode);

  ProxyConfigDictionary() = delete;

  static base::Value::Dict CreateDirect();
  static base::Value::Dict CreateAutoDetect();
  static base::Value::Dict CreatePacScript(std::string_view pac_url, bool mandatory = false);
  static base::Value::Dict CreateFixedServers(std::string_view proxy_server, std::string_view bypass_list);
  static base::Value::Dict CreateSystem();
};

}  // namespace prefs
