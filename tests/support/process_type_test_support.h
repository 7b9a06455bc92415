#pragma once

// Tests of behaviour that depends on the process type run in a child: this test executable started again
// with "--type=<type>" (or whatever switches the test gives) and a filter naming the tests to run there. The
// process type is read once per process and kept, so only a fresh process can be another type; the child's
// process command line is the one it was started with, as in every process of the runtime.
//
// Tests meant for a child skip themselves in any other process. Including this header sets up the process
// command line from the process's own arguments before the first test runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/process/command_line.h"
#include "engine/base/process/launch.h"

namespace testing_support {

// The arguments this process was started with, program first.
inline std::vector<std::string> OwnArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

class ProcessCommandLineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (base::CommandLine::InitializedForCurrentProcess()) return;
    base::CommandLine::Init(0, nullptr);
    base::CommandLine::ForCurrentProcess()->InitFromArgv(OwnArguments());
  }
};

inline ::testing::Environment* const kProcessCommandLineEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProcessCommandLineEnvironment);

struct ChildRun {
  bool exited_with_zero = false;
  // What the child wrote to its standard output (its test report).
  std::string output;
};

// Runs the tests matching `filter` in a child of this executable started with
// `switches`, and waits for it.
inline ChildRun RunTestsInChild(std::string_view filter, const std::vector<std::string>& switches) {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return {};
  std::vector<std::string> argv = {std::string(path, length)};
  argv.insert(argv.end(), switches.begin(), switches.end());
  argv.push_back("--gtest_filter=" + std::string(filter));
  ChildRun run;
  run.exited_with_zero = base::GetAppOutput(argv, &run.output);
  return run;
}

// The number of tests the child reported as passed; -1 when its report has no such line.
inline int PassedTestCount(const std::string& output) {
  constexpr std::string_view kPassed = "[  PASSED  ] ";
  size_t at = output.rfind(kPassed);
  if (at == std::string::npos) return -1;
  return std::atoi(output.c_str() + at + kPassed.size());
}

}  // namespace testing_support
