// The shortcut map of a menu tree: collected depth first with the last of equal accelerators winning, run only
// for an enabled item, with the accelerator's modifiers as the activation's event flags.

#include "src/browser/menu/menu_shortcut_map.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/accelerators/parse_accelerator.h"
#include "engine/ui/events/event_constants.h"

namespace browser {
namespace {

ui::Accelerator Parsed(const char* text) {
  ui::Accelerator accelerator;
  EXPECT_TRUE(ParseAccelerator(text, &accelerator)) << text;
  return accelerator;
}

// A menu object's answers: an accelerator text per command, the commands that want none or are disabled, and
// what was executed.
class TestMenuDelegate : public MenuItemDelegate {
 public:
  std::map<int, std::string> accelerators;
  std::set<int> unwanted;
  std::set<int> disabled;
  std::vector<std::pair<int, int>> executed;  // command id, event flags
  mutable std::vector<int> queried;

  bool QueryAccelerator(int command_id, bool use_default, ui::Accelerator* accelerator) const override {
    queried.push_back(command_id);
    EXPECT_TRUE(use_default);
    auto found = accelerators.find(command_id);
    return found != accelerators.end() && ParseAccelerator(found->second, accelerator);
  }
  bool IsAcceleratorWanted(int command_id) const override { return !unwanted.contains(command_id); }
  bool IsCommandIdEnabled(int command_id) const override { return !disabled.contains(command_id); }
  void ExecuteCommand(int command_id, int event_flags) override { executed.emplace_back(command_id, event_flags); }
};

class MenuShortcutMapTest : public testing::Test {
 protected:
  // File: Open (1, Ctrl+O), separator, Recent > [Clear (11, Ctrl+Shift+X), More > [Deep (21, F5)]],
  // Close (2, Ctrl+Shift+X), Hidden (3, Ctrl+H, not wanted), Plain (4, none).
  MenuShortcutMapTest() {
    delegate_.accelerators = {{1, "CmdOrCtrl+O"}, {11, "Ctrl+Shift+X"}, {21, "F5"}, {2, "Shift+Ctrl+X"}, {3, "Ctrl+H"}};
    delegate_.unwanted = {3};
    more_.AddItem(21, u"Deep");
    recent_.AddItem(11, u"Clear");
    recent_.AddSubMenu(12, u"More", &more_);
    file_.AddItem(1, u"Open");
    file_.AddSeparator();
    file_.AddSubMenu(10, u"Recent", &recent_);
    file_.AddItem(2, u"Close");
    file_.AddItem(3, u"Hidden");
    file_.AddItem(4, u"Plain");
  }

  TestMenuDelegate delegate_;
  MenuItemModel more_{&delegate_};
  MenuItemModel recent_{&delegate_};
  MenuItemModel file_{&delegate_};
};

TEST_F(MenuShortcutMapTest, CollectsTheWholeTreeDepthFirstAndTheLastOfEqualAcceleratorsWins) {
  MenuShortcutMap map;
  CollectMenuShortcuts(&map, &file_);

  struct Expected {
    const char* accelerator;
    size_t index;
    const MenuItemModel* model;
  } expected[] = {
      {"Ctrl+O", 0, &file_}, {"F5", 0, &more_}, {"Ctrl+Shift+X", 3, &file_},  // Close, visited after Recent's Clear
  };
  ASSERT_EQ(map.size(), std::size(expected));
  for (const Expected& e : expected) {
    auto found = map.find(Parsed(e.accelerator));
    ASSERT_NE(found, map.end()) << e.accelerator;
    EXPECT_EQ(found->second.index, e.index) << e.accelerator;
    EXPECT_EQ(found->second.model, e.model) << e.accelerator;
  }
  // Every item but a submenu is asked, a separator too; an unwanted accelerator is not even queried.
  EXPECT_EQ(delegate_.queried, (std::vector<int>{1, ui::SimpleMenuModel::kSeparatorId, 11, 21, 2, 4}));

  // Collecting never removes: another tree's entries join, equal accelerators are overwritten.
  TestMenuDelegate other_delegate;
  other_delegate.accelerators = {{7, "Ctrl+O"}};
  MenuItemModel other(&other_delegate);
  other.AddItem(7, u"Other open");
  CollectMenuShortcuts(&map, &other);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(Parsed("Ctrl+O")).model, &other);
}

TEST_F(MenuShortcutMapTest, RunsOnlyAnEnabledItemWithTheModifiersAsEventFlags) {
  delegate_.disabled = {21};
  MenuShortcutMap map;
  CollectMenuShortcuts(&map, &file_);

  struct Case {
    const char* pressed;
    bool ran;
    std::vector<std::pair<int, int>> executed;  // everything executed so far
  } cases[] = {
      {"Ctrl+Shift+X", true, {{2, ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN}}},
      {"Ctrl+O", true, {{2, ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN}, {1, ui::EF_CONTROL_DOWN}}},
      {"F5", false, {{2, ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN}, {1, ui::EF_CONTROL_DOWN}}},      // disabled
      {"Ctrl+H", false, {{2, ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN}, {1, ui::EF_CONTROL_DOWN}}},  // not wanted
      {"Alt+O", false, {{2, ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN}, {1, ui::EF_CONTROL_DOWN}}},   // nobody's
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunMenuShortcut(map, Parsed(c.pressed)), c.ran) << c.pressed;
    EXPECT_EQ(delegate_.executed, c.executed) << c.pressed;
  }
}

TEST(MenuItemModelTest, WithoutADelegateNoAcceleratorIsGivenYetOneIsWantedAndItemsAreEnabled) {
  MenuItemModel model(nullptr);
  model.AddItem(5, u"Alone");
  ui::Accelerator accelerator = Parsed("Ctrl+A");
  EXPECT_FALSE(model.QueryAcceleratorAt(0, /*use_default=*/true, &accelerator));
  EXPECT_EQ(accelerator, Parsed("Ctrl+A"));  // untouched
  EXPECT_TRUE(model.AcceleratorWantedAt(0));
  EXPECT_TRUE(model.IsEnabledAt(0));
  model.ActivatedAt(0, ui::EF_SHIFT_DOWN);  // nobody to tell

  MenuShortcutMap map;
  CollectMenuShortcuts(&map, &model);
  EXPECT_TRUE(map.empty());
}

}  // namespace
}  // namespace browser
