/*
 * Translates the proxy preference in both directions: MakeProxyDictionary builds the dictionary
 * for a mode, and ProxyConfigFromDictionary turns such a dictionary into the network layer's
 * configuration. ReadProxyConfig passes the stored preference through the second. The functions
 * share no state, and the PAC URL and rules are copied out as they stand, without a check.
 */
#include "src/browser/net/proxy_settings.h"

#include <string>

#include "src/browser/browser_process_object.h"

namespace browser {

base::Value::Dict MakeProxyDictionary(prefs::ProxyConfigDictionary::Mode mode, std::string_view pac_url,
                                      std::string_view server_rules, std::string_view bypass_list) {
  using prefs::ProxyConfigDictionary;
  switch (mode) {
    case ProxyConfigDictionary::Mode::kDirect:
      return ProxyConfigDictionary::CreateDirect();
    case ProxyConfigDictionary::Mode::kAutoDetect:
      return ProxyConfigDictionary::CreateAutoDetect();
    case ProxyConfigDictionary::Mode::kPacScript:
      return ProxyConfigDictionary::CreatePacScript(pac_url, /*mandatory=*/true);
    case ProxyConfigDictionary::Mode::kFixedServers:
      return ProxyConfigDictionary::CreateFixedServers(server_rules, bypass_list);
    case ProxyConfigDictionary::Mode::kSystem:
      return ProxyConfigDictionary::CreateSystem();
  }
  // Reached only by a value outside the enumerators, since each case returns; without it such a
  // value would run off the end of the function.
  return ProxyConfigDictionary::CreateDirect();
}

net::ProxyConfig ProxyConfigFromDictionary(const base::Value::Dict& value) {
  using prefs::ProxyConfigDictionary;
  net::ProxyConfig config;
  const std::string* mode_name = value.FindString(ProxyConfigDictionary::kModeKey);
  ProxyConfigDictionary::Mode mode = ProxyConfigDictionary::Mode::kDirect;
  // Nothing has been written to the config yet, so an absent or unparsable mode name yields the
  // default-constructed one and no other key is looked at.
  if (!mode_name || !ProxyConfigDictionary::ParseMode(*mode_name, &mode)) return config;
  // A missing key becomes an empty string, so a PAC dictionary without its URL still keeps the PAC
  // mode.
  auto text = [&](const char* key) {
    const std::string* found = value.FindString(key);
    return found ? *found : std::string();
  };
  switch (mode) {
    case ProxyConfigDictionary::Mode::kDirect:
      config.mode = net::ProxyConfig::Mode::kDirect;
      break;
    case ProxyConfigDictionary::Mode::kAutoDetect:
      config.mode = net::ProxyConfig::Mode::kAutoDetect;
      break;
    case ProxyConfigDictionary::Mode::kPacScript:
      config.mode = net::ProxyConfig::Mode::kPacScript;
      config.pac_url = text(ProxyConfigDictionary::kPacUrlKey);
      break;
    case ProxyConfigDictionary::Mode::kFixedServers:
      config.mode = net::ProxyConfig::Mode::kFixedServers;
      config.rules = text(ProxyConfigDictionary::kServerKey);
      config.bypass_rules = text(ProxyConfigDictionary::kBypassListKey);
      break;
    case ProxyConfigDictionary::Mode::kSystem:
      config.mode = net::ProxyConfig::Mode::kSystem;
      break;
  }
  return config;
}

net::ProxyConfig ReadProxyConfig(const prefs::PrefService& prefs) {
  return ProxyConfigFromDictionary(prefs.GetDict(kProxyPref));
}

}  // namespace browser
