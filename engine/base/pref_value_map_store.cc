/*
 * Keeps preferences in a single in-memory dictionary and leaves path handling to the pref path
 * helpers. Each access must come from the same sequence, which debug checks enforce.
 */
#include "engine/base/pref_value_map_store.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/base/pref_path.h"

namespace base {

ValueMapPrefStore::ValueMapPrefStore() = default;
ValueMapPrefStore::~ValueMapPrefStore() = default;

const Value* ValueMapPrefStore::GetValue(std::string_view path) const {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  return FindPrefPath(values_, path);
}

Value::Dict ValueMapPrefStore::GetValues() const {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  // The clone is independent, so changes to the result don't reach the store.
  return values_.Clone();
}

void ValueMapPrefStore::SetValue(std::string_view path, Value value) {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  SetPrefPath(values_, path, std::move(value));
}

void ValueMapPrefStore::RemoveValue(std::string_view path) {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  RemovePrefPath(values_, path);
}

}  // namespace base
