#pragma once

// The layers a PrefService reads preferences from.
//
//   PrefStore             read-only values under dotted paths ("net.proxy" is {"net": {"proxy": ...}})
//   WriteablePrefStore    values can be set and removed
//   PersistentPrefStore   values live in a file: read once at start, written back later
//
// Stores are used on one sequence. They are reference-counted because a store is shared between the service
// that reads it and the code that fills it (the command-line store is filled before the service exists).

#include <string_view>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/values/values.h"

namespace prefs {

class PrefStore : public base::RefCounted<PrefStore> {
 public:
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // Null when nothing is stored at `path`. The value stays valid until the store changes.
  virtual const base::Value* GetValue(std::string_view path) const = 0;
  // Everything the store holds, as one nested dictionary.
  virtual base::Value::Dict GetValues() const = 0;

 protected:
  friend class base::RefCounted<PrefStore>;

  PrefStore() = default;
  virtual ~PrefStore() = default;
};

class WriteablePrefStore : public PrefStore {
 public:
  // Stores `value` at `path`, creating the dictionaries on the way (and replacing anything else there).
  virtual void SetValue(std::string_view path, base::Value value) = 0;
  // Removes the value at `path` and any dictionaries left empty by it.
  virtual void RemoveValue(std::string_view path) = 0;

 protected:
  ~WriteablePrefStore() override = default;
};

// Why reading a persistent store gave no values. Whatever the error, the store is usable afterwards: it starts
// empty and its next write replaces the file.
enum class PrefReadError {
  kNone,
  // No file yet: the normal first start.
  kNoFile,
  kAccessDenied,
  // Any other failure to read: a directory in the file's place, an I/O error.
  kFileOther,
  // The file is not JSON.
  kJsonParse,
  // The file is JSON but not an object.
  kJsonType,
};

const char* PrefReadErrorName(PrefReadError error);

class PersistentPrefStore : public WriteablePrefStore {
 public:
  // Reads the backing file now, blocking, and replaces the values with its contents.
  virtual PrefReadError ReadPrefs() = 0;
  // The outcome of the last ReadPrefs (kNone before the first).
  virtual PrefReadError GetReadError() const = 0;

  // Starts writing the pending changes now rather than later. `reply`, when given, runs on the calling
  // sequence once the file holds every change made before this call.
  virtual void CommitPendingWrite(base::OnceClosure reply = {}) = 0;

 protected:
  ~PersistentPrefStore() override = default;
};

}  // namespace prefs
