/*
 * Keeps all values in one nested dictionary and leaves the walking of dotted paths to the helpers
 * of pref_path.h. Each access first checks that it runs on the store's sequence.
 */
#include "engine/prefs/pref_value_map_store.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/prefs/pref_path.h"

namespace prefs {

ValueMapPrefStore::ValueMapPrefStore() = default;
ValueMapPrefStore::~ValueMapPrefStore() = default;

const base::Value* ValueMapPrefStore::GetValue(std::string_view path) const {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  // Points into values_, so it must not be kept across a SetValue or RemoveValue.
  return FindPrefPath(values_, path);
}

base::Value::Dict ValueMapPrefStore::GetValues() const {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  return values_.Clone();
}

void ValueMapPrefStore::SetValue(std::string_view path, base::Value value) {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  SetPrefPath(values_, path, std::move(value));
}

void ValueMapPrefStore::RemoveValue(std::string_view path) {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  RemovePrefPath(values_, path);
}

}  // namespace prefs
