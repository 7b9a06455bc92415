#include "src/binding/exit_cleanup_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace binding {
namespace {

// Records its name in `deleted` when it dies; optionally registers one more object from its destructor, the way a
// native object's teardown may create another registered object.
class Recorder : public ExitCleanupRegistry {
 public:
  Recorder(std::string name, std::vector<std::string>* deleted, bool spawn_on_delete = false)
      : name_(std::move(name)), deleted_(deleted), spawn_on_delete_(spawn_on_delete) {}
  ~Recorder() override {
    deleted_->push_back(name_);
    if (spawn_on_delete_) new Recorder(name_ + "-spawned", deleted_);
  }

 private:
  std::string name_;
  std::vector<std::string>* deleted_;
  bool spawn_on_delete_;
};

TEST(ExitCleanupRegistryTest, EmptyListReturnsAtOnce) {
  ExitCleanupRegistry::DoCleanup();
  ExitCleanupRegistry::DoCleanup();
}

TEST(ExitCleanupRegistryTest, DeletesNewestFirstIncludingObjectsCreatedDuringCleanup) {
  std::vector<std::string> deleted;
  new Recorder("a", &deleted);
  new Recorder("b", &deleted, /*spawn_on_delete=*/true);
  new Recorder("c", &deleted);
  ExitCleanupRegistry::DoCleanup();
  EXPECT_EQ(deleted, (std::vector<std::string>{"c", "b", "b-spawned", "a"}));
  deleted.clear();
  ExitCleanupRegistry::DoCleanup();
  EXPECT_TRUE(deleted.empty());
}

TEST(ExitCleanupRegistryTest, ObjectDeletedBeforeTeardownIsNotDeletedAgain) {
  std::vector<std::string> deleted;
  new Recorder("a", &deleted);
  auto* early = new Recorder("early", &deleted);
  new Recorder("c", &deleted);
  delete early;
  ExitCleanupRegistry::DoCleanup();
  EXPECT_EQ(deleted, (std::vector<std::string>{"early", "c", "a"}));
}

}  // namespace
}  // namespace binding
