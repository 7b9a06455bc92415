// A stand-in child-process executable: writes its arguments, one per line, to the file that
// CHILD_ARGV_RECORDER_FILE names, then exits with the code CHILD_ARGV_RECORDER_EXIT_CODE gives (0 without).

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* file_name = std::getenv("CHILD_ARGV_RECORDER_FILE");
  if (!file_name) return 100;
  std::FILE* file = std::fopen(file_name, "w");
  if (!file) return 101;
  for (int i = 0; i < argc; ++i) std::fprintf(file, "%s\n", argv[i]);
  if (std::fclose(file) != 0) return 102;
  const char* exit_code = std::getenv("CHILD_ARGV_RECORDER_EXIT_CODE");
  return exit_code ? std::atoi(exit_code) : 0;
}
