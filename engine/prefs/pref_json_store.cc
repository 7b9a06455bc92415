#include "engine/prefs/pref_json_store.h"

#include <string>
#include <utility>

#include "engine/base/files/file.h"
#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback_helpers.h"
#include "engine/base/logging.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/base/task/scoped_blocking_call.h"
#include "engine/base/types/expected.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/prefs/pref_path.h"

namespace prefs {

namespace {

void WriteToDisk(const base::FilePath& path, const std::string& data) {
  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
  if (!base::WriteFileAtomically(path, data)) PLOG(ERROR) << "Could not write the preferences to " << path.value();
}

// The whole file, or why it cannot be read.
base::Expected<std::string, PrefReadError> ReadWholeFile(const base::FilePath& path) {
  base::File file(path, base::File::FLAG_OPEN | base::File::FLAG_READ);
  if (!file.IsValid()) {
    switch (file.error_details()) {
      case base::File::FILE_ERROR_NOT_FOUND:
        return base::Unexpected(PrefReadError::kNoFile);
      case base::File::FILE_ERROR_ACCESS_DENIED:
        return base::Unexpected(PrefReadError::kAccessDenied);
      default:
        return base::Unexpected(PrefReadError::kFileOther);
    }
  }
  std::string text;
  char buffer[64 * 1024];
  while (true) {
    int got = file.ReadAtCurrentPos(buffer, sizeof(buffer));
    if (got < 0)
      return base::Unexpected(PrefReadError::kFileOther);  // e.g. a directory, which opens but cannot be read
    if (got == 0) return text;
    text.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

JsonPrefStore::JsonPrefStore(const base::FilePath& path,
                             base::scoped_refptr<base::SequencedTaskRunner> file_task_runner)
    : path_(path), file_task_runner_(std::move(file_task_runner)) {
  CHECK(file_task_runner_);
}

JsonPrefStore::JsonPrefStore(const base::FilePath& path) : path_(path) {}

// static
base::scoped_refptr<JsonPrefStore> JsonPrefStore::CreateNeverWriting(const base::FilePath& path) {
  return base::scoped_refptr<JsonPrefStore>(new JsonPrefStore(path));
}

JsonPrefStore::~JsonPrefStore() {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  if (has_pending_write_) WritePendingChanges();
}

const base::Value* JsonPrefStore::GetValue(std::string_view path) const {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  return FindPrefPath(values_, path);
}

base::Value::Dict JsonPrefStore::GetValues() const {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  return values_.Clone();
}

void JsonPrefStore::SetValue(std::string_view path, base::Value value) {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  const base::Value* old_value = FindPrefPath(values_, path);
  if (old_value && *old_value == value) return;
  SetPrefPath(values_, path, std::move(value));
  MarkChanged();
}

void JsonPrefStore::RemoveValue(std::string_view path) {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  if (RemovePrefPath(values_, path)) MarkChanged();
}

PrefReadError JsonPrefStore::ReadPrefs() {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
  // Temporaries beside the file of someone else's store may be that store's write in progress.
  if (writes_file()) base::DeleteStaleAtomicWriteFiles(path_);
  values_.clear();
  // The file is the truth from here on: changes made before reading it are not to be written.
  has_pending_write_ = false;
  const base::Expected<std::string, PrefReadError> text = ReadWholeFile(path_);
  if (!text) {
    read_error_ = text.error();
    if (read_error_ != PrefReadError::kNoFile) {
      LOG(WARNING) << "Could not read the preferences in " << path_.value() << " (" << PrefReadErrorName(read_error_)
                   << "); starting with none";
    }
    return read_error_;
  }
  base::JSONReader::ValueWithError parsed = base::JSONReader::ReadAndReturnValueWithError(*text);
  if (!parsed.value) {
    read_error_ = PrefReadError::kJsonParse;
    LOG(WARNING) << "The preferences in " << path_.value() << " are not JSON (" << parsed.error_message
                 << "); starting with none";
  } else if (!parsed.value->is_dict()) {
    read_error_ = PrefReadError::kJsonType;
    LOG(WARNING) << "The preferences in " << path_.value() << " are not a JSON object; starting with none";
  } else {
    read_error_ = PrefReadError::kNone;
    values_ = std::move(*parsed.value).TakeDict();
  }
  return read_error_;
}

PrefReadError JsonPrefStore::GetReadError() const {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  return read_error_;
}

void JsonPrefStore::CommitPendingWrite(base::OnceClosure reply) {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  if (has_pending_write_) WritePendingChanges();
  if (!reply) return;
  if (writes_file()) {
    // The file runner is a sequence: a task behind the write finishes only after it.
    file_task_runner_->PostTaskAndReply(base::DoNothing(), std::move(reply));
  } else {
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(std::move(reply));
  }
}

void JsonPrefStore::MarkChanged() {
  if (!writes_file()) return;
  has_pending_write_ = true;
  // Changes made while the delay runs are written with the one that started it, within the same delay.
  if (write_delay_running_) return;
  write_delay_running_ = true;
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(
      base::BindOnce(&JsonPrefStore::OnWriteDelayElapsed, weak_factory_.GetWeakPtr()), kWriteDelay);
}

void JsonPrefStore::OnWriteDelayElapsed() {
  DCHECK(sequence_checker_.CalledOnValidSequence());
  write_delay_running_ = false;
  // A commit may have written everything since.
  if (has_pending_write_) WritePendingChanges();
}

void JsonPrefStore::WritePendingChanges() {
  has_pending_write_ = false;
  std::string data;
  if (!base::JSONWriter::WriteWithOptions(base::Value(values_.Clone()), base::JSONWriter::OPTIONS_PRETTY_PRINT,
                                          &data)) {
    // Only values JSON cannot hold (binary data, NaN) get here; the file keeps its last good contents.
    LOG(ERROR) << "The preferences for " << path_.value() << " cannot be written as JSON";
    return;
  }
  if (file_task_runner_->PostTask(base::BindOnce(&WriteToDisk, path_, data))) return;
  // The file runner has shut down (the end of the process): losing the changes would be worse than blocking.
  base::ScopedAllowBlocking allow_blocking;
  WriteToDisk(path_, data);
}

}  // namespace prefs
