#pragma once

// A preference store kept in a JSON file, e.g. the browser process's local state.
//
//   auto store = base::MakeRefCounted<prefs::JsonPrefStore>(
//       path, base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
//   prefs::PrefReadError error = store->ReadPrefs();  // blocks: the file is read once, at start
//   store->SetValue("intl.locale", base::Value("de"));
//   store->CommitPendingWrite(base::BindOnce(&OnLocalStateSaved));
//
// Changes are collected and written together, on CommitPendingWrite and when the store is destroyed. Each
// write replaces the whole file atomically on the file task runner, so a crash leaves the old file or the new
// one and never a partial one, and writes land in the order they were made. The file is pretty-printed JSON
// text whose top level is an object.
//
// A file that cannot be read or parsed gives an empty store (ReadPrefs reports why); the next write replaces
// it. Used on one sequence; only the text to write crosses to the file task runner.

#include <string_view>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/sequence_checker.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/values/values.h"
#include "engine/prefs/pref_store.h"

namespace prefs {

class JsonPrefStore : public PersistentPrefStore {
 public:
  JsonPrefStore(const base::FilePath& path, base::scoped_refptr<base::SequencedTaskRunner> file_task_runner);

  const base::Value* GetValue(std::string_view path) const override;
  base::Value::Dict GetValues() const override;
  // Storing a value equal to the one there, or removing a missing one, leaves nothing to write.
  void SetValue(std::string_view path, base::Value value) override;
  void RemoveValue(std::string_view path) override;

  PrefReadError ReadPrefs() override;
  PrefReadError GetReadError() const override;
  // When the file task runner has shut down the pending changes are written on the calling thread instead,
  // and `reply` does not run.
  void CommitPendingWrite(base::OnceClosure reply = {}) override;

  const base::FilePath& path() const { return path_; }
  bool has_pending_write() const { return has_pending_write_; }

 private:
  ~JsonPrefStore() override;

  // Serialises the values and hands them to the file task runner.
  void WritePendingChanges();

  const base::FilePath path_;
  const base::scoped_refptr<base::SequencedTaskRunner> file_task_runner_;
  base::Value::Dict values_;
  PrefReadError read_error_ = PrefReadError::kNone;
  bool has_pending_write_ = false;
  base::SequenceChecker sequence_checker_;
};

}  // namespace prefs
