// main() of every test executable that uses the embedded Node: Node is initialised once per process.
#include <gtest/gtest.h>

#include "node_embedding/node_process.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  node_embedding::InitializeNodeProcess(argv[0], {"--expose-gc"});
  int result = RUN_ALL_TESTS();
  node_embedding::ShutdownNodeProcess();
  return result;
}
