#pragma once

// Preference paths: dot-separated keys into nested dictionaries, so that "intl.locale" names
// {"intl": {"locale": ...}}. Paths are fixed names chosen in code; a path with an empty key ("a..b", ".a")
// is a programming error and stops the process.

#include <string_view>

#include "engine/base/values/values.h"

namespace prefs {

// True when `path` is one or more non-empty keys joined by dots.
bool IsValidPrefPath(std::string_view path);

// Null when a key on the way is missing or is not a dictionary.
const base::Value* FindPrefPath(const base::Value::Dict& root, std::string_view path);

// Stores `value` at `path`; a missing dictionary on the way is created, anything else there replaced by one.
// Returns the stored value.
base::Value* SetPrefPath(base::Value::Dict& root, std::string_view path, base::Value value);

// Removes the value at `path` and every dictionary on the way that it leaves empty. False when there was
// nothing at `path`.
bool RemovePrefPath(base::Value::Dict& root, std::string_view path);

}  // namespace prefs
