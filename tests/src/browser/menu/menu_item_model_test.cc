// The runtime's menu model: texts kept per command id in order, observers told after the toolkit's own
// handling and skipped once removed, and the delegate's answers with their defaults without a delegate.

#include "src/browser/menu/menu_item_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace browser {
namespace {

TEST(MenuItemTextTableTest, KeepsOneEntryPerIdInAscendingOrder) {
  MenuItemTextTable table;
  table.Set(7, u"seven");
  table.Set(3, u"three");
  table.Set(5, u"five");
  table.Set(5, u"five again");
  std::vector<int32_t> ids;
  for (const MenuItemTextTable::Entry& entry : table.entries()) ids.push_back(entry.command_id);
  EXPECT_EQ(ids, (std::vector<int32_t>{3, 5, 7}));
  EXPECT_EQ(table.Get(5), u"five again");
  EXPECT_EQ(table.Get(4), u"");
}

TEST(MenuItemModelTest, TextsFollowTheCommandIdAndSurviveClear) {
  MenuItemModel model(nullptr);
  model.AddItem(5, u"five");
  model.AddItem(5, u"five twice");
  model.SetNoteAt(0, u"note");
  model.SetRemarkAt(1, u"remark");
  EXPECT_EQ(model.GetNoteAt(1), u"note");
  EXPECT_EQ(model.GetRemarkAt(0), u"remark");
  model.Clear();
  model.InsertCheckItemAt(0, 5, u"back");
  EXPECT_EQ(model.GetNoteAt(0), u"note");
}

TEST(MenuItemModelTest, WithoutADelegateTheRuntimeQuestionsHaveTheirDefaults) {
  MenuItemModel model(nullptr);
  model.AddItem(1, u"one");
  ui::Accelerator accelerator(ui::VKEY_A, ui::EF_CONTROL_DOWN);
  EXPECT_FALSE(model.QueryAcceleratorAt(0, true, &accelerator));
  EXPECT_EQ(accelerator.key_code(), ui::VKEY_A);
  EXPECT_TRUE(model.AcceleratorWantedAt(0));
  EXPECT_TRUE(model.PresenterHintAt(0));
}

// Records its notices; may remove another observer from the model during a walk.
class RecordingObserver : public MenuShowObserver {
 public:
  RecordingObserver(std::string name, std::vector<std::string>* seen) : name_(std::move(name)), seen_(seen) {}
  void OnModelWillShow() override {
    seen_->push_back(name_ + " show");
    if (remove_on_show) remove_on_show_from->RemoveObserver(remove_on_show);
  }
  void OnModelWillClose() override { seen_->push_back(name_ + " close"); }

  MenuShowObserver* remove_on_show = nullptr;
  MenuItemModel* remove_on_show_from = nullptr;

 private:
  std::string name_;
  std::vector<std::string>* seen_;
};

class SignalDelegate : public MenuItemDelegate {
 public:
  explicit SignalDelegate(std::vector<std::string>* seen) : seen_(seen) {}
  bool QueryAccelerator(int, bool, ui::Accelerator*) const override { return false; }
  bool IsAcceleratorWanted(int) const override { return true; }
  void ExecuteCommand(int, int) override {}
  void OnMenuWillShow() override { seen_->push_back("delegate signal"); }

 private:
  std::vector<std::string>* seen_;
};

TEST(MenuItemModelTest, ObserversHearAfterTheToolkitAndARemovedOneIsNotCalled) {
  std::vector<std::string> seen;
  SignalDelegate delegate(&seen);
  MenuItemModel model(&delegate);
  RecordingObserver first("first", &seen);
  RecordingObserver second("second", &seen);
  model.AddObserver(&first);
  model.AddObserver(&second);
  first.remove_on_show = &second;
  first.remove_on_show_from = &model;
  model.MenuWillShow();
  model.MenuWillClose();
  EXPECT_EQ(seen, (std::vector<std::string>{"delegate signal", "first show", "first close"}));
  model.RemoveObserver(&first);
}

}  // namespace
}  // namespace browser
