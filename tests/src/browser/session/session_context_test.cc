// Where a browsing profile keeps its files.

#include "src/browser/session/session_context.h"

#include <gtest/gtest.h>

#include "engine/base/files/path_service.h"
#include "src/runtime/path_keys.h"

namespace browser {
namespace {

TEST(SessionContextTest, EveryPartitionStaysInItsOwnFolder) {
  ASSERT_TRUE(base::PathService::Override(runtime::DIR_SESSION_DATA, base::FilePath("/data/app")));
  struct Case {
    const char* partition;
    bool in_memory;
    const char* path;
  } cases[] = {
      {"", false, "/data/app"},
      {"work", false, "/data/app/Partitions/work"},
      {"a-b_C9", false, "/data/app/Partitions/a-b_C9"},
      {"..", false, "/data/app/Partitions/%2E%2E"},
      {"../../etc", false, "/data/app/Partitions/%2E%2E%2F%2E%2E%2Fetc"},
      {"x y/z", false, "/data/app/Partitions/x%20y%2Fz"},
      {"work", true, ""},
  };
  for (const Case& c : cases) {
    SessionContext context({c.partition, c.in_memory});
    EXPECT_EQ(context.GetPath().value(), c.path) << c.partition;
    EXPECT_EQ(context.IsOffTheRecord(), c.in_memory);
  }
  base::PathService::RemoveOverrideForTesting(runtime::DIR_SESSION_DATA);
}

}  // namespace
}  // namespace browser
