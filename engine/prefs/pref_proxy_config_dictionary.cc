/*
 * Builds proxy configurations as dictionaries and maps mode texts back to the enum. Each Create
 * method starts from WithMode, so the mode key is present in every result, and adds just the keys
 * its mode needs. The texts are stored without being checked here.
 */
#include "engine/prefs/pref_proxy_config_dictionary.h"

#include <utility>

namespace prefs {

namespace {

base::Value::Dict WithMode(std::string_view mode) {
  base::Value::Dict dict;
  dict.Set(ProxyConfigDictionary::kModeKey, mode);
  return dict;
}

}  // namespace

base::Value::Dict ProxyConfigDictionary::CreateDirect() { return WithMode(kDirectMode); }

base::Value::Dict ProxyConfigDictionary::CreateAutoDetect() { return WithMode(kAutoDetectMode); }

base::Value::Dict ProxyConfigDictionary::CreatePacScript(std::string_view pac_url, bool mandatory) {
  base::Value::Dict dict = WithMode(kPacScriptMode);
  dict.Set(kPacUrlKey, pac_url);
  // The key is left out when false, so a reader must take its absence as false.
  if (mandatory) dict.Set(kPacMandatoryKey, true);
  return dict;
}

base::Value::Dict ProxyConfigDictionary::CreateFixedServers(std::string_view proxy_server,
                                                            std::string_view bypass_list) {
  base::Value::Dict dict = WithMode(kFixedServersMode);
  dict.Set(kServerKey, proxy_server);
  dict.Set(kBypassListKey, bypass_list);
  return dict;
}

base::Value::Dict ProxyConfigDictionary::CreateSystem() { return WithMode(kSystemMode); }

// The comparison is exact: "direct" matches, "Direct" does not. `mode` is written on a match only,
// so on false it keeps the caller's earlier value.
bool ProxyConfigDictionary::ParseMode(std::string_view name, Mode* mode) {
  const std::pair<std::string_view, Mode> modes[] = {{kDirectMode, Mode::kDirect},
                                                     {kAutoDetectMode, Mode::kAutoDetect},
                                                     {kPacScriptMode, Mode::kPacScript},
                                                     {kFixedServersMode, Mode::kFixedServers},
                                                     {kSystemMode, Mode::kSystem}};
  for (const auto& [text, value] : modes) {
    if (name == text) {
      *mode = value;
      return true;
    }
  }
  return false;
}

}  // namespace prefs
