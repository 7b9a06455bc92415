// Every test executable gets a temporary folder of its own for the run ($TMPDIR points there) and removes it
// with whatever is left in it once all its tests have run. Tests clean up after themselves, but a death test's
// child dies before its fixture's folders are removed: the child inherits the folder (it is started with the
// environment set here) and leaves its files where the parent removes them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {
namespace {

// Set in the parent for the children it starts, so that a child uses the parent's folder.
constexpr char kOwnerVariable[] = "KESTRANE_TEST_TMPDIR_OWNED";

class TestTemporaryFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    if (getenv(kOwnerVariable)) return;
    const char* outer = getenv("TMPDIR");
    std::string pattern = std::string(outer && outer[0] ? outer : "/tmp") + "/kestrane-tests.XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    setenv("TMPDIR", folder_.c_str(), /*overwrite=*/1);
    setenv(kOwnerVariable, "1", /*overwrite=*/1);
  }

  void TearDown() override {
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::string folder_;
};

[[maybe_unused]] ::testing::Environment* const g_test_temporary_folder =
    ::testing::AddGlobalTestEnvironment(new TestTemporaryFolder);

}  // namespace
}  // namespace testing_support
