/*
 * Builds a three-generation chain of fake windows on one OpenWindowList and checks the parent link
 * from both ends. It tries allowed and forbidden parents first, then closes the middle window, and
 * last destroys the middle and the youngest one. The steps build on each other, so their order
 * matters.
 */
#include "src/browser/window/platform_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/src/browser/window/fake_platform_window.h"

namespace browser {
namespace {

using OnClose = FakePlatformWindow::OnClose;

TEST(PlatformWindowParent, AClosingParentDetachesItsChildrenAndNoWindowBecomesItsOwnAncestor) {
  OpenWindowList window_list;
  auto grandparent = std::make_unique<FakePlatformWindow>(&window_list);
  auto parent = std::make_unique<FakePlatformWindow>(&window_list, OnClose::kClose, true, grandparent.get());
  auto child = std::make_unique<FakePlatformWindow>(&window_list, OnClose::kClose, true, parent.get());
  EXPECT_EQ(parent->child_windows(), std::vector<PlatformWindow*>{child.get()});

  struct Case {
    PlatformWindow* window;
    PlatformWindow* parent;
    bool allowed;
  } const kCases[] = {
      {child.get(), child.get(), false},  {grandparent.get(), child.get(), false},
      {parent.get(), child.get(), false}, {child.get(), grandparent.get(), true},
      {grandparent.get(), nullptr, true},
  };
  // A window is refused itself and its descendants as parent. The child may skip a generation up
  // to the grandparent, and null is accepted as "no parent".
  for (const Case& c : kCases) EXPECT_EQ(c.window->CanHaveParent(c.parent), c.allowed);
  // The death test runs its statement in a separate process, so the chain here is unchanged for
  // the steps below.
  EXPECT_DEATH(grandparent->SetParentWindow(child.get()), "own ancestor");

  parent->CloseImmediately();
  EXPECT_EQ(child->parent(), nullptr) << "detached, not closed";
  EXPECT_FALSE(child->IsClosed());
  EXPECT_TRUE(parent->child_windows().empty());
  EXPECT_EQ(parent->parent(), grandparent.get()) << "a closed window keeps its own parent until it goes";

  child->SetParentWindow(grandparent.get());
  parent.reset();
  EXPECT_EQ(grandparent->child_windows(), std::vector<PlatformWindow*>{child.get()})
      << "a destroyed window leaves its parent's list";
  child.reset();
  EXPECT_TRUE(grandparent->child_windows().empty());
}

}  // namespace
}  // namespace browser
