#pragma once

// A preference store kept in a JSON file, e.g. the browser process's local state.
//
//   auto store = base::MakeRefCounted<prefs::JsonPrefStore>(
//       path, base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
//   prefs::PrefReadError error = store->ReadPrefs();  // blocks: the file is read once, at start
//   store->SetValue("intl.locale", base::Value("de"));
//   store->CommitPendingWrite(base::BindOnce(&OnLocalStateSaved));
//
// Changes are collected and written together: kWriteDelay after the first change not yet written (so a crash
// loses at most that much), on CommitPendingWrite and when the store is destroyed. The delayed write is posted
// to the current default sequence of the thread making the change. Each write replaces the whole file
// atomically on the file task runner, so a crash leaves the old file or the new one and never a partial one,
// and writes land in the order they were made. The file is pretty-printed JSON text whose top level is an
// object.
//
// A file that cannot be read or parsed gives an empty store (ReadPrefs reports why); the next write replaces
// it. Used on one sequence; only the text to write crosses to the file task runner.
//
// A store made by CreateNeverWriting reads its file as the starting state and then keeps every change in
// memory only: it never writes, creates or deletes a file (an in-memory profile starting from the file of
// another profile, whose file it must leave alone).

#include <string_view>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/sequence_checker.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/time.h"
#include "engine/base/values/values.h"
#include "engine/prefs/pref_store.h"

namespace prefs {

class JsonPrefStore : public PersistentPrefStore {
 public:
  // The longest a change waits in memory before its write starts.
  static constexpr base::TimeDelta kWriteDelay = base::TimeDelta::FromSeconds(1);

  JsonPrefStore(const base::FilePath& path, base::scoped_refptr<base::SequencedTaskRunner> file_task_runner);
  // A store whose ReadPrefs reads `path` and which never writes it.
  static base::scoped_refptr<JsonPrefStore> CreateNeverWriting(const base::FilePath& path);

  const base::Value* GetValue(std::string_view path) const override;
  base::Value::Dict GetValues() const override;
  // Storing a value equal to the one there, or removing a missing one, leaves nothing to write.
  void SetValue(std::string_view path, base::Value value) override;
  void RemoveValue(std::string_view path) override;

  PrefReadError ReadPrefs() override;
  PrefReadError GetReadError() const override;
  // When the file task runner has shut down the pending changes are written on the calling thread instead,
  // and `reply` does not run. A never-writing store posts `reply` to the current default sequence.
  void CommitPendingWrite(base::OnceClosure reply = {}) override;

  const base::FilePath& path() const { return path_; }
  bool writes_file() const { return file_task_runner_ != nullptr; }
  // Always false for a never-writing store.
  bool has_pending_write() const { return has_pending_write_; }

 private:
  // A never-writing store.
  explicit JsonPrefStore(const base::FilePath& path);
  ~JsonPrefStore() override;

  // Records a change to write, and makes sure a write is due within kWriteDelay.
  void MarkChanged();
  void OnWriteDelayElapsed();
  // Serialises the values and hands them to the file task runner.
  void WritePendingChanges();

  const base::FilePath path_;
  // Null for a never-writing store.
  const base::scoped_refptr<base::SequencedTaskRunner> file_task_runner_;
  base::Value::Dict values_;
  PrefReadError read_error_ = PrefReadError::kNone;
  bool has_pending_write_ = false;
  bool write_delay_running_ = false;
  base::SequenceChecker sequence_checker_;
  base::WeakPtrFactory<JsonPrefStore> weak_factory_{this};
};

}  // namespace prefs
