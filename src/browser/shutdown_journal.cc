/*
 * Appends shutdown steps to a file whose path is held for the whole process; while that path is
 * empty, as it is before Start, Note does nothing.
 */
#include "src/browser/shutdown_journal.h"

#include <fstream>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/scoped_allow_blocking.h"

namespace browser {
namespace {

base::FilePath& JournalPath() {
  static base::NoDestructor<base::FilePath> path;
  return *path;
}

}  // namespace

// static
void ShutdownJournal::Start(base::FilePath path) {
  DCHECK_ON_MAIN_THREAD();
  JournalPath() = std::move(path);
}

// static
void ShutdownJournal::Note(std::string_view step) {
  DCHECK_ON_MAIN_THREAD();
  if (JournalPath().empty()) return;
  base::ScopedAllowBlocking allow_blocking;
  // Opened and closed again for each step, so the line is handed to the file before Note returns.
  std::ofstream journal(JournalPath().value(), std::ios::app);
  journal << step << '\n';
}

}  // namespace browser
