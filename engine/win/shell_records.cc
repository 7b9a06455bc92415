/*
 * Keeps the shell's per-identity records in one process-wide state behind a single mutex, and
 * hands out copies so that callers never hold a reference into it. The protocol query stands
 * apart: it reads the registry and touches none of that state. A destination list is edited
 * through an editor object that gathers categories privately, while a shared set admits one open
 * edit per identity. Begin has to come before Append because it empties the gathered categories.
 * Commit copies them into the shared state and then ends the edit through Abort.
 */
#include "engine/win/shell_records.h"

#include <map>
#include <mutex>
#include <set>

#include "engine/base/files/file_util.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/win/registry.h"

namespace win {

namespace {

constexpr int kDefaultWindowsVersion = 11;
constexpr int kMinimumSlots = 10;

// The mutex is not recursive, so a function that holds it must not call another one here that
// takes it.
struct ShellState {
  std::mutex lock;
  std::u16string app_id;
  std::map<std::u16string, std::vector<base::FilePath>> recent_documents;
  std::vector<std::vector<KeyboardInput>> inputs;
  int windows_version = kDefaultWindowsVersion;
  std::map<std::u16string, std::vector<DestinationCategory>> destination_lists;
  std::map<std::u16string, std::vector<DestinationItem>> removed_destinations;
  std::set<std::u16string> open_edits;
  bool begin_fails = false;
  bool commit_fails = false;
};

ShellState& State() {
  static base::NoDestructor<ShellState> state;
  return *state;
}

}  // namespace

void SetCurrentProcessAppUserModelId(const std::u16string& id) {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  state.app_id = id;
}

std::u16string GetCurrentProcessAppUserModelId() {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  return state.app_id;
}

bool AddRecentDocument(const std::u16string& app_id, const base::FilePath& path) {
  // The disk is asked before the lock is taken, so a slow file system does not hold up other
  // threads.
  if (!path.IsAbsolute() || !base::PathExists(path)) return false;
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  std::vector<base::FilePath>& documents = state.recent_documents[app_id];
  // The newest first, each once.
  std::erase(documents, path);
  // With [a, b, c] recorded, adding c first leaves [a, b] and then gives [c, a, b].
  documents.insert(documents.begin(), path);
  return true;
}

void ClearRecentDocuments(const std::u16string& app_id) {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  state.recent_documents.erase(app_id);
}

std::vector<base::FilePath> RecentDocuments(const std::u16string& app_id) {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  // Looked up with find rather than [], so asking about an unknown identity adds no entry for it.
  auto found = state.recent_documents.find(app_id);
  return found == state.recent_documents.end() ? std::vector<base::FilePath>() : found->second;
}

uint32_t SendKeyboardInput(const std::vector<KeyboardInput>& inputs) {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  // An empty call is recorded too, as an empty entry, and answers 0.
  state.inputs.push_back(inputs);
  return static_cast<uint32_t>(inputs.size());
}

std::vector<std::vector<KeyboardInput>> RecordedKeyboardInput() {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  return state.inputs;
}

void ClearRecordedKeyboardInput() {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  state.inputs.clear();
}

int GetWindowsVersion() {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  return state.windows_version;
}

void SetWindowsVersionForTesting(int version) {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  state.windows_version = version;
}

namespace {

// The program of a command line: up to the closing quote when it starts with one, else to the first blank.
std::u16string CommandProgram(const std::u16string& command) {
  // For "ab" c with the quotes, the closing quote is at 3, so two characters from index 1 give ab.
  // Without a closing quote, everything after the first one is taken.
  if (!command.empty() && command[0] == u'"') {
    size_t close = command.find(u'"', 1);
    return command.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
  }
  // With no blank the whole command is the program; a command that starts with a blank gives an
  // empty program.
  return command.substr(0, command.find_first_of(u" \t"));
}

}  // namespace

std::u16string QueryProtocolAssociation(const std::u16string& scheme, AssociationString kind) {
  RegKey command_key;
  std::u16string command;
  if (!command_key.Open(RegistryRoot::kClassesRoot, scheme + u"\\shell\\open\\command", KEY_QUERY_VALUE) ||
      !command_key.ReadValue(u"", &command)) {
    return std::u16string();
  }
  std::u16string program = CommandProgram(command);
  if (kind == AssociationString::kExecutable || program.empty()) return program;
  // Either kind of slash separates folders, so C:\bin/app.exe gives app.exe.
  size_t slash = program.find_last_of(u"/\\");
  std::u16string file_name = slash == std::u16string::npos ? program : program.substr(slash + 1);
  RegKey application;
  std::u16string friendly;
  // A missing key, a missing value and an empty name all fall through to the file name below.
  if (application.Open(RegistryRoot::kClassesRoot, u"Applications\\" + file_name, KEY_QUERY_VALUE) &&
      application.ReadValue(u"FriendlyAppName", &friendly) && !friendly.empty()) {
    return friendly;
  }
  // Only the last extension goes: mail.client.exe becomes mail.client. A name whose only dot comes
  // first, such as .app, stays whole rather than becoming empty.
  size_t dot = file_name.find_last_of(u'.');
  return dot == std::u16string::npos || dot == 0 ? file_name : file_name.substr(0, dot);
}

DestinationListEditor::DestinationListEditor(const std::u16string& app_id) : app_id_(app_id) {}

// An edit still open is dropped here, which frees the identity for another editor; after a
// successful Commit this does nothing.
DestinationListEditor::~DestinationListEditor() { Abort(); }

bool DestinationListEditor::Begin(int* min_slots, std::vector<DestinationItem>* removed) {
  if (app_id_.empty() || open_) return false;
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  // The forced failure is tested first, so it leaves no mark in the set. The insertion both tests
  // and claims the identity in one step under the lock.
  if (state.begin_fails || !state.open_edits.insert(app_id_).second) return false;
  open_ = true;
  pending_.clear();
  if (min_slots) *min_slots = kMinimumSlots;
  if (removed) {
    // The removed items are read and not cleared, so a later Begin reports them again.
    auto found = state.removed_destinations.find(app_id_);
    *removed = found == state.removed_destinations.end() ? std::vector<DestinationItem>() : found->second;
  }
  return true;
}

void DestinationListEditor::Abort() {
  // Without this check, an editor whose Begin was refused would release the identity held by
  // another editor when it is destroyed.
  if (!open_) return;
  open_ = false;
  pending_.clear();
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  state.open_edits.erase(app_id_);
}

// Needs no open edit and answers true even when there was no list. Gathered categories are left
// alone, so a later Commit stores a list again.
bool DestinationListEditor::Delete() {
  if (app_id_.empty()) return false;
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  state.destination_lists.erase(app_id_);
  return true;
}

// Good categories are kept even when others fail. For a good one, a custom one with a separator,
// one with a missing file and another good one, both good ones are gathered and the answer is
// kAppendInvalidSeparator.
AppendResult DestinationListEditor::Append(const std::vector<DestinationCategory>& categories) {
  AppendResult result = kAppendOk;
  for (const DestinationCategory& category : categories) {
    AppendResult category_result = kAppendOk;
    for (const DestinationItem& item : category.items) {
      if (category_result != kAppendOk) break;
      if (item.type == DestinationItem::kSeparator && category.type == 0) {
        category_result = kAppendInvalidSeparator;
      } else if (item.type == DestinationItem::kFile && !base::PathExists(item.path)) {
        category_result = kAppendCustomCategoryAccessDenied;
      } else if (item.type == DestinationItem::kFile && item.path.Extension().empty()) {
        category_result = kAppendFileTypeRegistration;
      }
    }
    // A failed category is left out; the first failure is the answer.
    if (category_result == kAppendOk) {
      pending_.push_back(category);
    } else if (result == kAppendOk) {
      result = category_result;
    }
  }
  return result;
}

bool DestinationListEditor::Commit() {
  if (!open_) return false;
  ShellState& state = State();
  {
    // This lock must end with its block, since Abort takes the same mutex and would otherwise
    // deadlock.
    std::lock_guard guard(state.lock);
    // A forced failure leaves the edit open with its categories, so the caller can commit again or
    // abort.
    if (state.commit_fails) return false;
    // Replaces the whole earlier list; nothing is merged.
    state.destination_lists[app_id_] = pending_;
  }
  Abort();
  return true;
}

std::optional<std::vector<DestinationCategory>> CommittedDestinationList(const std::u16string& app_id) {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  auto found = state.destination_lists.find(app_id);
  // An identity that committed an empty list gets an empty vector, not nullopt.
  if (found == state.destination_lists.end()) return std::nullopt;
  return found->second;
}

void SetRemovedDestinationsForTesting(const std::u16string& app_id, std::vector<DestinationItem> removed) {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  state.removed_destinations[app_id] = std::move(removed);
}

void SetDestinationListFailuresForTesting(bool begin_fails, bool commit_fails) {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  state.begin_fails = begin_fails;
  state.commit_fails = commit_fails;
}

}  // namespace win
