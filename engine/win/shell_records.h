#pragma once

// The shell's per-application state, simulated: the process's taskbar identity, the recent documents of each
// identity, keyboard input sent to the system, the Windows version, and each identity's custom destination
// list (the jump list: categories of tasks, files and separators, edited in transactions).
//
//   win::SetCurrentProcessAppUserModelId(u"Company.App");
//   win::AddRecentDocument(u"Company.App", base::FilePath("/home/me/report.txt"));   // false: no such file
//
// Kept for the process (tests read them back through the test controls). Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"

namespace win {

void SetCurrentProcessAppUserModelId(const std::u16string& id);
// Empty until set.
std::u16string GetCurrentProcessAppUserModelId();

// A shell item is made from an existing absolute path only; false otherwise (nothing is added).
bool AddRecentDocument(const std::u16string& app_id, const base::FilePath& path);
void ClearRecentDocuments(const std::u16string& app_id);
std::vector<base::FilePath> RecentDocuments(const std::u16string& app_id);

// One keyboard input: a virtual key, and KEYEVENTF_KEYUP for a release.
inline constexpr uint32_t KEYEVENTF_KEYUP = 0x0002;
struct KeyboardInput {
  uint16_t virtual_key = 0;
  uint32_t flags = 0;
  friend bool operator==(const KeyboardInput&, const KeyboardInput&) = default;
};
// Records the inputs as one call; answers how many were sent.
uint32_t SendKeyboardInput(const std::vector<KeyboardInput>& inputs);
// Every call, oldest first.
std::vector<std::vector<KeyboardInput>> RecordedKeyboardInput();
void ClearRecordedKeyboardInput();

// The base library's Windows version value: 11 (Windows 10 before version 1803) unless a test sets another.
int GetWindowsVersion();
void SetWindowsVersionForTesting(int version);

// The association query for a URL protocol (the scheme's key under the merged classes root): the handler's
// executable (the program of its open command) or its friendly name (the FriendlyAppName of
// Applications\<executable's file name>, else that file name without its extension). Empty when the scheme
// has no open command.
enum class AssociationString { kExecutable = 2, kFriendlyAppName = 4 };
std::u16string QueryProtocolAssociation(const std::u16string& scheme, AssociationString kind);

// The jump list.
struct DestinationItem {
  enum Type { kTask = 0, kSeparator = 1, kFile = 2 };
  int type = kTask;
  base::FilePath path;
  std::u16string arguments;
  std::u16string title;
  std::u16string description;
  base::FilePath working_directory;
  base::FilePath icon_path;
  int icon_index = 0;
  friend bool operator==(const DestinationItem&, const DestinationItem&) = default;
};
struct DestinationCategory {
  // 0 custom, 1 frequent, 2 recent, 3 tasks.
  int type = 0;
  std::u16string name;
  std::vector<DestinationItem> items;
};

// Appending fails with one of these, else kAppendOk.
enum AppendResult {
  kAppendOk = 0,
  // A separator in a custom category (only task lists have them).
  kAppendInvalidSeparator = 3,
  // A file item of a type no application is registered for (a name without an extension).
  kAppendFileTypeRegistration = 4,
  // A file item that cannot be reached (it does not exist).
  kAppendCustomCategoryAccessDenied = 5,
};

// One edit of an identity's list: Begin, Append..., Commit (or Abort). Begin fails while another edit of the
// same identity is open, and for an empty identity.
class DestinationListEditor {
 public:
  explicit DestinationListEditor(const std::u16string& app_id);
  DestinationListEditor(const DestinationListEditor&) = delete;
  DestinationListEditor& operator=(const DestinationListEditor&) = delete;
  ~DestinationListEditor();

  // The minimum number of slots the taskbar shows, and the items the user removed from the list.
  bool Begin(int* min_slots, std::vector<DestinationItem>* removed);
  void Abort();
  bool Delete();
  AppendResult Append(const std::vector<DestinationCategory>& categories);
  bool Commit();

 private:
  const std::u16string app_id_;
  bool open_ = false;
  std::vector<DestinationCategory> pending_;
};

// The committed list of an identity; none when it has none.
std::optional<std::vector<DestinationCategory>> CommittedDestinationList(const std::u16string& app_id);
// Tests: items the user removed, the minimum slots, and commits that fail.
void SetRemovedDestinationsForTesting(const std::u16string& app_id, std::vector<DestinationItem> removed);
void SetDestinationListFailuresForTesting(bool begin_fails, bool commit_fails);

}  // namespace win
