/*
 * Reads and writes preferences by path, typed by the default registered for each. GetValue() looks
 * in the command-line store, then the user store, then takes the default, and the typed getters go
 * through it. The setters go through Set(), which writes to the user store alone, so a value from
 * the command line keeps hiding what was set.
 */
#include "engine/base/pref_service.h"

#include <utility>

#include "engine/base/logging.h"

namespace base {

PrefService::PrefService(scoped_refptr<PrefRegistrySimple> registry, scoped_refptr<PersistentPrefStore> user_prefs,
                         scoped_refptr<PrefStore> command_line_prefs)
    : registry_(std::move(registry)),
      user_prefs_(std::move(user_prefs)),
      command_line_prefs_(std::move(command_line_prefs)) {
  // The command-line store may be null and is then skipped by FindOfType(); the registry and the
  // user store are used without a check, so they must exist.
  CHECK(registry_);
  CHECK(user_prefs_);
}

PrefService::~PrefService() = default;

const Value& PrefService::GetValue(std::string_view path) const {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  const Value& default_value = GetRegisteredDefault(path);
  // A stored value of the wrong type counts as absent: with the default 5 and the text "7" in the
  // user store, the result is 5. The typed getters rely on this, as they read the value as the
  // default's type.
  if (const Value* value = FindOfType(command_line_prefs_.get(), path, default_value)) return *value;
  if (const Value* value = FindOfType(user_prefs_.get(), path, default_value)) return *value;
  return default_value;
}

bool PrefService::GetBoolean(std::string_view path) const { return GetValue(path).GetBool(); }
int PrefService::GetInteger(std::string_view path) const { return GetValue(path).GetInt(); }
const std::string& PrefService::GetString(std::string_view path) const { return GetValue(path).GetString(); }
FilePath PrefService::GetFilePath(std::string_view path) const { return FilePath(GetValue(path).GetString()); }
const Value::List& PrefService::GetList(std::string_view path) const { return GetValue(path).GetList(); }
const Value::Dict& PrefService::GetDict(std::string_view path) const { return GetValue(path).GetDict(); }

void PrefService::Set(std::string_view path, Value value) {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  const Value& default_value = GetRegisteredDefault(path);
  // Stops the process on a mismatch, since GetValue() would skip such a value and the write would
  // seem lost.
  CHECK(value.type() == default_value.type())
      << "preference " << path << " holds " << default_value.type() << " values, not " << value.type();
  user_prefs_->SetValue(path, std::move(value));
}

void PrefService::SetBoolean(std::string_view path, bool value) { Set(path, Value(value)); }
void PrefService::SetInteger(std::string_view path, int value) { Set(path, Value(value)); }
void PrefService::SetString(std::string_view path, std::string_view value) { Set(path, Value(value)); }
void PrefService::SetFilePath(std::string_view path, const FilePath& value) { Set(path, Value(value.value())); }
void PrefService::SetList(std::string_view path, Value::List value) { Set(path, Value(std::move(value))); }
void PrefService::SetDict(std::string_view path, Value::Dict value) { Set(path, Value(std::move(value))); }

void PrefService::CommitPendingWrite(OnceClosure reply) {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  user_prefs_->CommitPendingWrite(std::move(reply));
}

const Value& PrefService::GetRegisteredDefault(std::string_view path) const {
  // A path must be registered before it is read or set; a misspelt one stops here.
  const Value* default_value = registry_->GetDefaultValue(path);
  CHECK(default_value) << "preference not registered: " << path;
  return *default_value;
}

// static
const Value* PrefService::FindOfType(const PrefStore* store, std::string_view path, const Value& default_value) {
  if (!store) return nullptr;
  const Value* value = store->GetValue(path);
  return value && value->type() == default_value.type() ? value : nullptr;
}

}  // namespace base
