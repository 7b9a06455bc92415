// The "application" of the relauncher tests. Usage: relaunch_test_application <record file> [arguments...]
//
// Writes to <record file> one line saying whether the file named by RELAUNCH_TEST_PARENT_ENDED exists (the
// test's parent writes it as its last act), then every argument it got, program path first, each followed by
// a NUL byte. The record appears whole (written beside it, then renamed), so a reader never sees a part.
#include <cstdlib>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* parent_ended = std::getenv("RELAUNCH_TEST_PARENT_ENDED");
  std::string record =
      parent_ended && base::PathExists(base::FilePath(parent_ended)) ? "parent ended\n" : "parent running\n";
  for (int i = 0; i < argc; ++i) {
    record += argv[i];
    record += '\0';
  }
  return base::WriteFileAtomically(base::FilePath(argv[1]), record) ? 0 : 3;
}
