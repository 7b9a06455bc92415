/*
 * Gives each outcome of reading a persistent store a short fixed phrase.
 */
#include "engine/prefs/pref_store.h"

namespace prefs {

const char* PrefReadErrorName(PrefReadError error) {
  switch (error) {
    case PrefReadError::kNone:
      return "none";
    case PrefReadError::kNoFile:
      return "no file";
    case PrefReadError::kAccessDenied:
      return "access denied";
    case PrefReadError::kFileOther:
      return "file could not be read";
    case PrefReadError::kJsonParse:
      return "not JSON";
    case PrefReadError::kJsonType:
      return "not a JSON object";
  }
  // Reached only by a value outside the enumerators. Without a default label, compilers can warn
  // when a new enumerator lacks a case.
  return "unknown";
}

}  // namespace prefs
