/*
 * Builds the dictionaries that describe a proxy setting, one factory for each mode. All four start
 * from WithMode(), so the mode key is present in each result, and the PAC and fixed-server
 * factories then add their own keys with the text exactly as given.
 */
#include "engine/base/pref_proxy_config_dictionary.h"

namespace base {

namespace {

Value::Dict WithMode(std::string_view mode) {
  Value::Dict dict;
  dict.Set(ProxyConfigDictionary::kModeKey, mode);
  return dict;
}

}  // namespace

Value::Dict ProxyConfigDictionary::CreateDirect() { return WithMode(kDirectMode); }

Value::Dict ProxyConfigDictionary::CreateAutoDetect() { return WithMode(kAutoDetectMode); }

Value::Dict ProxyConfigDictionary::CreatePacScript(std::string_view pac_url) {
  Value::Dict dict = WithMode(kPacScriptMode);
  dict.Set(kPacUrlKey, pac_url);
  return dict;
}

Value::Dict ProxyConfigDictionary::CreateFixedServers(std::string_view proxy_server, std::string_view bypass_list) {
  Value::Dict dict = WithMode(kFixedServersMode);
  dict.Set(kServerKey, proxy_server);
  dict.Set(kBypassListKey, bypass_list);
  return dict;
}

}  // namespace base
