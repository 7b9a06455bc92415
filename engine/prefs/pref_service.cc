/*
 * Resolves each preference through up to four layers and sends each change to the user store. The
 * typed getters go through GetValue and the typed setters through Set, so the layer order and the
 * type check each stand in one place. Both start from the registered default, which supplies the
 * type the preference must have and, for reads, the value of last resort.
 */
#include "engine/prefs/pref_service.h"

#include <utility>

#include "engine/base/logging.h"

namespace prefs {

PrefService::PrefService(base::scoped_refptr<PrefRegistrySimple> registry,
                         base::scoped_refptr<PersistentPrefStore> user_prefs,
                         base::scoped_refptr<PrefStore> command_line_prefs,
                         base::scoped_refptr<PrefStore> extension_prefs)
    : registry_(std::move(registry)),
      user_prefs_(std::move(user_prefs)),
      command_line_prefs_(std::move(command_line_prefs)),
      extension_prefs_(std::move(extension_prefs)) {
  // Reads end at the registry and writes go to the user store, so neither may be missing. The
  // other two layers are optional, and FindOfType skips them when null.
  CHECK(registry_);
  CHECK(user_prefs_);
}

PrefService::~PrefService() = default;

// The reference points into a store or the registry. Copy the value before changing the
// preference, since a store's value is valid only until that store changes.
const base::Value& PrefService::GetValue(std::string_view path) const {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  const base::Value& default_value = GetRegisteredDefault(path);
  // The order of these three lines is the precedence. If a string preference has an integer on the
  // command line and "de" in the user store, the integer is passed over and "de" is returned.
  if (const base::Value* value = FindOfType(extension_prefs_.get(), path, default_value)) return *value;
  if (const base::Value* value = FindOfType(command_line_prefs_.get(), path, default_value)) return *value;
  if (const base::Value* value = FindOfType(user_prefs_.get(), path, default_value)) return *value;
  return default_value;
}

// GetValue's result has the registered type, so a getter must match the registration; nothing
// converts between types here.
bool PrefService::GetBoolean(std::string_view path) const { return GetValue(path).GetBool(); }
int PrefService::GetInteger(std::string_view path) const { return GetValue(path).GetInt(); }
const std::string& PrefService::GetString(std::string_view path) const { return GetValue(path).GetString(); }
base::FilePath PrefService::GetFilePath(std::string_view path) const {
  // Paths are stored as strings, so a path preference needs a string default.
  return base::FilePath(GetValue(path).GetString());
}
const base::Value::List& PrefService::GetList(std::string_view path) const { return GetValue(path).GetList(); }
const base::Value::Dict& PrefService::GetDict(std::string_view path) const { return GetValue(path).GetDict(); }

void PrefService::Set(std::string_view path, base::Value value) {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  const base::Value& default_value = GetRegisteredDefault(path);
  // Checked before the store is touched, so a value of the wrong type never reaches it.
  CHECK(value.type() == default_value.type())
      << "preference " << path << " holds " << default_value.type() << " values, not " << value.type();
  user_prefs_->SetValue(path, std::move(value));
}

void PrefService::SetBoolean(std::string_view path, bool value) { Set(path, base::Value(value)); }
void PrefService::SetInteger(std::string_view path, int value) { Set(path, base::Value(value)); }
void PrefService::SetString(std::string_view path, std::string_view value) { Set(path, base::Value(value)); }
void PrefService::SetFilePath(std::string_view path, const base::FilePath& value) {
  Set(path, base::Value(value.value()));
}
void PrefService::SetList(std::string_view path, base::Value::List value) { Set(path, base::Value(std::move(value))); }
void PrefService::SetDict(std::string_view path, base::Value::Dict value) { Set(path, base::Value(std::move(value))); }

void PrefService::CommitPendingWrite(base::OnceClosure reply) {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  user_prefs_->CommitPendingWrite(std::move(reply));
}

const base::Value& PrefService::GetRegisteredDefault(std::string_view path) const {
  const base::Value* default_value = registry_->GetDefaultValue(path);
  CHECK(default_value) << "preference not registered: " << path;
  return *default_value;
}

// static
const base::Value* PrefService::FindOfType(const PrefStore* store, std::string_view path,
                                           const base::Value& default_value) {
  if (!store) return nullptr;
  const base::Value* value = store->GetValue(path);
  // A mismatch looks the same as a missing value, which lets GetValue go on to the next layer.
  return value && value->type() == default_value.type() ? value : nullptr;
}

}  // namespace prefs
