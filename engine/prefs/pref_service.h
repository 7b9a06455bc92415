#pragma once

// Reads and writes registered preferences through layered stores. A read takes the first layer that holds a
// value of the preference's type:
//
//   extension store      preferences that installed extensions control; never written by the service
//   command-line store   preferences that switches of this run imply; never written by the service
//   user store           what the program saved, persisted (e.g. a JsonPrefStore)
//   defaults             from the registry
//
// so a switch overrides a saved value for this run without replacing it, and an extension overrides both. A stored
// value of the wrong type (a hand-edited file) is passed over. Writes go to the user store.
//
//   prefs::PrefService prefs(registry, json_store, command_line_store);
//   std::string locale = prefs.GetString("intl.locale");
//   prefs.SetString("intl.locale", "de");
//
// Reading or writing an unregistered path, or writing a value of another type than the registered one, is a
// programming error and stops the process. Used on one sequence.

#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/sequence_checker.h"
#include "engine/base/values/values.h"
#include "engine/prefs/pref_registry_simple.h"
#include "engine/prefs/pref_store.h"

namespace prefs {

class PrefService {
 public:
  // `command_line_prefs` and `extension_prefs` may be null.
  PrefService(base::scoped_refptr<PrefRegistrySimple> registry, base::scoped_refptr<PersistentPrefStore> user_prefs,
              base::scoped_refptr<PrefStore> command_line_prefs,
              base::scoped_refptr<PrefStore> extension_prefs = nullptr);
  PrefService(const PrefService&) = delete;
  PrefService& operator=(const PrefService&) = delete;
  ~PrefService();

  // The value in effect; never null.
  const base::Value& GetValue(std::string_view path) const;
  bool GetBoolean(std::string_view path) const;
  int GetInteger(std::string_view path) const;
  const std::string& GetString(std::string_view path) const;
  base::FilePath GetFilePath(std::string_view path) const;
  const base::Value::List& GetList(std::string_view path) const;
  const base::Value::Dict& GetDict(std::string_view path) const;

  // Store a user value. It takes effect unless the command line or an extension sets the preference.
  void Set(std::string_view path, base::Value value);
  void SetBoolean(std::string_view path, bool value);
  void SetInteger(std::string_view path, int value);
  void SetString(std::string_view path, std::string_view value);
  void SetFilePath(std::string_view path, const base::FilePath& value);
  void SetList(std::string_view path, base::Value::List value);
  void SetDict(std::string_view path, base::Value::Dict value);
  // See PersistentPrefStore::CommitPendingWrite.
  void CommitPendingWrite(base::OnceClosure reply = {});

  PersistentPrefStore* user_prefs() const { return user_prefs_.get(); }

 private:
  // The default of a registered preference; stops the process for any other path.
  const base::Value& GetRegisteredDefault(std::string_view path) const;
  // The store's value at `path` when it has the default's type, else null.
  static const base::Value* FindOfType(const PrefStore* store, std::string_view path, const base::Value& default_value);

  const base::scoped_refptr<PrefRegistrySimple> registry_;
  const base::scoped_refptr<PersistentPrefStore> user_prefs_;
  const base::scoped_refptr<PrefStore> command_line_prefs_;
  const base::scoped_refptr<PrefStore> extension_prefs_;
  base::SequenceChecker sequence_checker_;
};

}  // namespace prefs
