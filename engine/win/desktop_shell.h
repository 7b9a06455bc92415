#pragma once

// The desktop shell, simulated: opening files and folders with their applications, showing an item in its
// folder, opening URLs and the alert sound. Each request is recorded, in order, and answered as a desktop
// would: a path that does not exist fails with a text; anything else succeeds.
//
//   std::string error = win::ShellOpenPath(base::FilePath("/home/me/report.pdf"));   // "" when opened
//   win::DesktopShellRequests();                          // what was asked, oldest first (tests read it)
//
// The record is the user's, kept in the state folder (win::StateFolder()) one line per request, so that it
// holds the requests of every process and run until it is cleared. Any thread may ask.

#include <string>
#include <vector>

#include "engine/base/files/file_path.h"

namespace win {

struct ShellRequest {
  enum class Kind { kOpenPath, kShowItemInFolder, kOpenUrl, kBeep };
  Kind kind = Kind::kBeep;
  std::string target;  // the path or the URL; empty for the beep
  // Of URL requests only.
  bool activate = false;
  base::FilePath working_directory;
  bool log_usage = false;
};

// "" when opened, else why not.
std::string ShellOpenPath(const base::FilePath& path);
// False when the path does not exist.
bool ShellShowItemInFolder(const base::FilePath& path);
// "" when opened, else why not (a URL that is not valid).
std::string ShellOpenUrl(const std::string& url, bool activate, const base::FilePath& working_directory,
                         bool log_usage);
void MessageBeep();

// What was asked, oldest first, by every process since the record was last cleared.
std::vector<ShellRequest> DesktopShellRequests();
void ClearDesktopShellRequests();

}  // namespace win
