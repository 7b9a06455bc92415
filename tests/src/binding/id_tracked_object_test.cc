/*
 * Checks how objects that carry an integer id lend that id to a native object and when they may be
 * deleted. The id travels through the native object's user data, and a closure made by the object
 * can delete it later. The destructor adds to a counter owned by the test, so a deletion can still
 * be seen once the object is gone.
 */
#include "src/binding/id_tracked_object.h"

#include <gtest/gtest.h>

#include "engine/base/memory/supports_user_data.h"

namespace binding {
namespace {

class Window : public IdTrackedObjectBase {
 public:
  explicit Window(int* deletions) : deletions_(deletions) {}
  ~Window() override { ++*deletions_; }

 private:
  int* deletions_;
};

class NativeWindow : public base::SupportsUserData {};

TEST(IdTrackedObjectTest, IdRecordKeepsTheIdItWasAttachedWith) {
  int deletions = 0;
  Window window(&deletions);
  NativeWindow native;
  EXPECT_EQ(IdTrackedObjectBase::GetIdFromWrappedClass(nullptr), 0);
  EXPECT_EQ(IdTrackedObjectBase::GetIdFromWrappedClass(&native), 0);

  window.set_id(7);
  window.AttachAsUserData(&native);
  // Attaching records the id of that moment, so the native object answers 7 until the second
  // attach replaces the record with 9.
  window.set_id(9);
  EXPECT_EQ(IdTrackedObjectBase::GetIdFromWrappedClass(&native), 7);
  window.AttachAsUserData(&native);
  EXPECT_EQ(IdTrackedObjectBase::GetIdFromWrappedClass(&native), 9);
}

TEST(IdTrackedObjectTest, DestroyClosureDeletesOnlyALiveObject) {
  int deletions = 0;
  base::OnceClosure destroy = (new Window(&deletions))->GetDestroyClosure();
  std::move(destroy).Run();
  EXPECT_EQ(deletions, 1);

  auto* window = new Window(&deletions);
  base::OnceClosure late = window->GetDestroyClosure();
  // The closure outlives its object here, so running it must do nothing: the counter goes from 1
  // to 2 through this delete alone.
  delete window;
  std::move(late).Run();
  EXPECT_EQ(deletions, 2);
}

TEST(IdTrackedObjectTest, IsDeletedByExitCleanupAndThenNotAgain) {
  int deletions = 0;
  base::OnceClosure destroy = (new Window(&deletions))->GetDestroyClosure();
  ExitCleanupRegistry::DoCleanup();
  EXPECT_EQ(deletions, 1);
  // The cleanup has already deleted the object, so the counter must stay at 1.
  std::move(destroy).Run();
  EXPECT_EQ(deletions, 1);
}

}  // namespace
}  // namespace binding
