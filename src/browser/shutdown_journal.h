#pragma once

// Test builds' record of the main process's shutdown: once started, each step the process takes at its end
// (a profile's downloads stopped, the utility processes ended, a session deleted, a profile destroyed) is
// appended to the file as one line when it happens, so that a test reads the order even of steps after the
// last script ran.
//
//   browser::ShutdownJournal::Start(base::FilePath("/tmp/steps"));
//   browser::ShutdownJournal::Note("utility processes");     // nothing happens before Start
//
// Main thread only.

#include <string_view>

#include "engine/base/files/file_path.h"

namespace browser {

class ShutdownJournal {
 public:
  static void Start(base::FilePath path);
  static void Note(std::string_view step);
};

}  // namespace browser
