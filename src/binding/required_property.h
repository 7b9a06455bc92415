#pragma once

// Writers whose every property must exist (input events, display-media requests, frame identifiers) define
// them with SetRequiredProperty: a property the object refuses stops the process, because nothing a script
// can do makes a fresh plain object refuse a data property. The one exception is an isolate that is being
// terminated, where every creation fails: the writer then gives up quietly (false) and its caller returns
// an empty value.

#include <string_view>

#include "engine/base/logging.h"
#include "src/binding/dictionary.h"

namespace binding {

template <typename T>
bool SetRequiredProperty(Dictionary& dict, std::string_view key, const T& value) {
  if (dict.Set(key, value)) return true;
  CHECK(dict.isolate()->IsExecutionTerminating()) << "a new object refused the property " << key;
  return false;
}

}  // namespace binding
