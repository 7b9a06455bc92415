#pragma once

// Starting the application again. The running application does not start its new instance itself: that
// instance would overlap the old one (its windows, its single-instance lock, its files). It starts a small
// helper, the relauncher, from its own executable, and then quits; the helper waits until the old process
// has ended and only then starts the application with the requested arguments.
//
// The helper's command line, as an argument vector (launching goes through no shell, so no argument is ever
// re-split or unquoted):
//
//   <FILE_CHILD_PROCESS_EXE> --type=relauncher --no-sandbox --parent-handle=3 --- <application arguments...>
//
// Everything after the first "---" belongs to the application, unchanged, program path first (a further
// "---" included). The parent hands the helper a process handle on itself (a pid file descriptor, as
// descriptor 3): the helper holds it from its first instruction, so the parent never has to wait for the
// helper to take it, and a reused process id can never make the helper wait for a stranger.

#include <string>
#include <vector>

#include "engine/base/files/file_path.h"

namespace browser {

// The second argument of every relauncher command line: the process-type switch with
// runtime::kRelauncherProcessType.
inline constexpr char kRelauncherTypeArgument[] = "--type=relauncher";
inline constexpr char kNoSandboxArgument[] = "--no-sandbox";
// The relauncher's own argument naming the descriptor of its handle on the parent.
inline constexpr char kParentHandleSwitchPrefix[] = "--parent-handle=";
// Ends the relauncher's own arguments; the application's follow.
inline constexpr char kRelauncherArgumentSeparator[] = "---";

// What the relauncher and the call that starts it log when they fail.
inline constexpr char kNoHelperText[] = "No helper executable";
inline constexpr char kHelperLaunchFailedText[] = "Could not start relauncher";
inline constexpr char kBadCommandLineText[] = "Bad relauncher command line: --type=relauncher first";
inline constexpr char kNoParentText[] = "No parent process handle to wait on";
inline constexpr char kNothingToRelaunchText[] = "Nothing to relaunch";
inline constexpr char kAppLaunchFailedText[] = "Could not start the app.";

inline constexpr int kRelauncherSuccessExitCode = 0;
inline constexpr int kRelauncherFailureExitCode = 1;

class Relauncher {
 public:
  using Arguments = std::vector<std::string>;

  Relauncher() = delete;

  // Main process: starts the relauncher for `application` (program path first, passed on byte for byte).
  // True when the helper was started; the caller then quits the application. Errors are logged.
  static bool RelaunchApp(const Arguments& application);

  // The relauncher's process: main()'s arguments. Waits for the parent that started it to end, then starts
  // the application; returns kRelauncherSuccessExitCode when it was started, else kRelauncherFailureExitCode
  // (with an error logged).
  static int RunRelaunchHelper(int argc, const char* const* argv);

  // The helper's command line for `helper` and `application`, with the parent handle at `parent_handle_fd`
  // in the helper.
  static Arguments BuildHelperArguments(const base::FilePath& helper, int parent_handle_fd,
                                        const Arguments& application);
};

}  // namespace browser
