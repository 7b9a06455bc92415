#pragma once

// The preferences a PrefService knows, each with its type and default value. Code that owns a preference
// registers it before the service is built; reading or writing a path that nobody registered is a
// programming error.
//
//   auto registry = base::MakeRefCounted<prefs::PrefRegistrySimple>();
//   registry->RegisterStringPref("intl.locale", "");
//   registry->RegisterDictionaryPref("proxy");

#include <map>
#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/values/values.h"

namespace prefs {

class PrefRegistrySimple : public base::RefCounted<PrefRegistrySimple> {
 public:
  PrefRegistrySimple();
  PrefRegistrySimple(const PrefRegistrySimple&) = delete;
  PrefRegistrySimple& operator=(const PrefRegistrySimple&) = delete;

  // Each stops the process when `path` is registered already.
  void RegisterBooleanPref(std::string_view path, bool default_value);
  void RegisterIntegerPref(std::string_view path, int default_value);
  void RegisterStringPref(std::string_view path, std::string_view default_value);
  // File paths are stored as their text (a string value).
  void RegisterFilePathPref(std::string_view path, const base::FilePath& default_value);
  void RegisterListPref(std::string_view path, base::Value::List default_value = {});
  void RegisterDictionaryPref(std::string_view path, base::Value::Dict default_value = {});

  // Null when `path` is not registered. The default also gives the preference's type: a stored value of
  // another type is never handed out for it.
  const base::Value* GetDefaultValue(std::string_view path) const;

 private:
  friend class base::RefCounted<PrefRegistrySimple>;
  ~PrefRegistrySimple();

  void Register(std::string_view path, base::Value default_value);

  std::map<std::string, base::Value, std::less<>> defaults_;
};

}  // namespace prefs
