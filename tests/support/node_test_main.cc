// main() of every test executable that uses the embedded Node: Node is initialised once per process.
#include <gtest/gtest.h>

#include "tests/support/node_process.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  testing_support::InitializeNodeProcess(argv[0], {"--expose-gc"});
  int result = RUN_ALL_TESTS();
  testing_support::ShutdownNodeProcess();
  return result;
}
