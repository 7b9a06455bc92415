// The application that asks to be started again, in the relauncher tests.
// Usage: relaunch_test_parent <helper executable> <ended marker> <application arguments...>
//
// Asks for the relaunch with <helper executable> as the helper, writes "relaunched" (or "failed") to standard
// output, then waits for the end of its standard input, writes the <ended marker> file and exits. The test
// decides when the parent ends; the marker lets the application tell whether it started before that.
#include <unistd.h>

#include <cstdio>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "src/browser/app/relauncher.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  base::PathService::Override(base::FILE_CHILD_PROCESS_EXE, base::FilePath(argv[1]));
  const bool relaunched = browser::Relauncher::RelaunchApp(browser::Relauncher::Arguments(argv + 3, argv + argc));
  std::fputs(relaunched ? "relaunched\n" : "failed\n", stdout);
  std::fflush(stdout);
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  if (!base::WriteFile(base::FilePath(argv[2]), "")) return 3;
  return relaunched ? 0 : 1;
}
