#pragma once

// The proxy preference (kProxyPref, a dictionary of prefs::ProxyConfigDictionary) as the network contexts
// take it: the local state's for the system context, a profile's preferences for its own context. A missing
// or unreadable value is a direct connection.

#include <string_view>

#include "engine/base/values/values.h"
#include "engine/net/proxy_config.h"
#include "engine/prefs/pref_proxy_config_dictionary.h"
#include "engine/prefs/pref_service.h"

namespace browser {

// The rejection of a proxy mode that is none of the five names.
inline constexpr char kInvalidProxyModeError[] =
    "Invalid mode, must be one of: direct, auto_detect, pac_script, fixed_servers, system.";

// The preference value of `mode`: a PAC script takes `pac_url` (mandatory), fixed servers `server_rules` and
// `bypass_list`, the other modes nothing.
base::Value::Dict MakeProxyDictionary(prefs::ProxyConfigDictionary::Mode mode, std::string_view pac_url,
                                      std::string_view server_rules, std::string_view bypass_list);

net::ProxyConfig ProxyConfigFromDictionary(const base::Value::Dict& value);
// The configuration of `prefs`'s proxy preference.
net::ProxyConfig ReadProxyConfig(const prefs::PrefService& prefs);

}  // namespace browser
