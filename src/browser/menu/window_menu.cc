/*
 * Moves one observer registration from menu tree to menu tree and rebuilds the shortcut map after
 * each move or change; the destructor's Set(nullptr) leaves no tree holding a dead observer.
 */
#include "src/browser/menu/window_menu.h"

namespace browser {

WindowMenu::WindowMenu() = default;

WindowMenu::~WindowMenu() { Set(nullptr); }

void WindowMenu::Set(MenuItemModel* model) {
  if (model_) model_->RemoveTreeObserver(this);
  model_.reset();
  if (model) {
    model_ = model->GetWeakPtr();
    model->AddTreeObserver(this);
  }
  OnMenuTreeChanged();
}

bool WindowMenu::RunShortcut(const ui::Accelerator& accelerator) {
  return model_ && RunMenuShortcut(shortcuts_, accelerator);
}

void WindowMenu::OnMenuTreeChanged() {
  shortcuts_.clear();
  if (model_) CollectMenuShortcuts(&shortcuts_, model_.get());
}

}  // namespace browser
