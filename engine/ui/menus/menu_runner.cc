#include "engine/ui/menus/menu_runner.h"

#include <algorithm>
#include <utility>

#include "engine/base/memory/no_destructor.h"
#include "engine/ui/accelerators/shortcut_text.h"
#include "engine/ui/events/event_constants.h"

namespace ui {

namespace {

// One popup or one menu-bar click. Models' notices run script, which may open, close or forget popups: a
// record is only erased by the operation that holds it busy, or by the next sweep once nobody does.
struct Popup {
  int32_t window_id = -1;
  gfx::Point position;
  int32_t item_index = -1;
  MenuSourceType source = MenuSourceType::kNone;
  bool listed = true;  // a popup, not a menu-bar click
  bool open = true;    // still answers controls
  bool forgotten = false;
  int busy = 0;
  std::vector<SimpleMenuModel*> levels;  // the popup's model first
  SimpleMenuModel* chosen = nullptr;
  base::OnceClosure done;
};

std::vector<std::unique_ptr<Popup>>& Popups() {
  static base::NoDestructor<std::vector<std::unique_ptr<Popup>>> popups;
  return *popups;
}

void Sweep() {
  std::erase_if(Popups(), [](const std::unique_ptr<Popup>& popup) { return popup->forgotten && !popup->busy; });
}

void Erase(Popup* popup) {
  std::erase_if(Popups(), [popup](const std::unique_ptr<Popup>& entry) { return entry.get() == popup; });
}

Popup* FindOpen(int32_t window_id) {
  for (const std::unique_ptr<Popup>& popup : Popups()) {
    if (popup->listed && popup->open && popup->window_id == window_id) return popup.get();
  }
  return nullptr;
}

bool Gone(const Popup* popup) { return popup->forgotten; }

// Closes the levels beyond the first `keep`, innermost first.
void CloseLevels(Popup* popup, size_t keep) {
  while (popup->levels.size() > keep && !Gone(popup)) {
    SimpleMenuModel* level = popup->levels.back();
    popup->levels.pop_back();
    level->MenuWillClose();
  }
}

// Opens the submenus the indexes of `path` name, level by level from the popup's own; false when one is not a
// submenu or the popup went meanwhile.
bool OpenLevels(Popup* popup, const std::vector<size_t>& path) {
  for (size_t depth = 0; depth < path.size(); ++depth) {
    if (Gone(popup) || popup->levels.size() <= depth) return false;
    SimpleMenuModel* level = popup->levels[depth];
    const size_t index = path[depth];
    if (index >= level->GetItemCount() || level->GetTypeAt(index) != SimpleMenuModel::ItemType::kSubmenu) {
      return false;
    }
    SimpleMenuModel* submenu = level->GetSubmenuModelAt(index);
    if (popup->levels.size() > depth + 1 && popup->levels[depth + 1] == submenu) continue;
    CloseLevels(popup, depth + 1);
    if (Gone(popup)) return false;
    popup->levels.push_back(submenu);
    submenu->MenuWillShow();
  }
  return !Gone(popup);
}

bool IsChoosable(const SimpleMenuModel* level, size_t index) {
  if (index >= level->GetItemCount()) return false;
  const SimpleMenuModel::ItemType type = level->GetTypeAt(index);
  return type != SimpleMenuModel::ItemType::kSubmenu && type != SimpleMenuModel::ItemType::kSeparator &&
         level->IsEnabledAt(index);
}

// Opens the way to the item at `path`, closes every level beyond the first `keep`, runs the item. The caller
// holds the popup busy and erases it afterwards.
bool ChooseIn(Popup* popup, const std::vector<size_t>& path, size_t keep) {
  if (path.empty()) return false;
  const std::vector<size_t> way(path.begin(), path.end() - 1);
  if (!OpenLevels(popup, way)) return false;
  SimpleMenuModel* level = popup->levels[way.size()];
  if (!IsChoosable(level, path.back()) || Gone(popup)) return false;
  popup->open = false;
  popup->chosen = level;
  CloseLevels(popup, keep);
  if (popup->chosen) popup->chosen->ActivatedAt(path.back(), EF_LEFT_MOUSE_BUTTON);
  return true;
}

MenuItemView ReadItem(const SimpleMenuModel* model, size_t index) {
  const SimpleMenuModel::ItemType type = model->GetTypeAt(index);
  const bool checkable = type == SimpleMenuModel::ItemType::kCheck || type == SimpleMenuModel::ItemType::kRadio;
  Accelerator accelerator;
  model->GetAcceleratorAt(index, &accelerator);
  return {type,
          model->GetLabelAt(index),
          model->IsVisibleAt(index),
          model->IsEnabledAt(index),
          checkable && model->IsItemCheckedAt(index),
          GetShortcutText(accelerator)};
}

}  // namespace

// static
void MenuRunner::Open(SimpleMenuModel* model, int32_t window_id, const gfx::Point& position, int32_t item_index,
                      MenuSourceType source, base::OnceClosure done) {
  Close(window_id);
  auto owned = std::make_unique<Popup>();
  Popup* popup = owned.get();
  popup->window_id = window_id;
  popup->position = position;
  popup->item_index = item_index;
  popup->source = source;
  popup->levels.push_back(model);
  popup->done = std::move(done);
  Popups().push_back(std::move(owned));
  ++popup->busy;
  model->MenuWillShow();
  --popup->busy;
  Sweep();
}

// static
bool MenuRunner::Close(int32_t window_id) {
  Popup* popup = FindOpen(window_id);
  if (!popup) return false;
  popup->open = false;
  base::OnceClosure done = std::move(popup->done);
  ++popup->busy;
  CloseLevels(popup, 0);
  Erase(popup);
  Sweep();
  if (done) std::move(done).Run();
  return true;
}

// static
void MenuRunner::ForgetModel(const SimpleMenuModel* model) {
  for (const std::unique_ptr<Popup>& popup : Popups()) {
    const bool shows = std::find(popup->levels.begin(), popup->levels.end(), model) != popup->levels.end();
    if (!shows && popup->chosen != model) continue;
    popup->forgotten = true;
    popup->open = false;
    popup->levels.clear();
    popup->chosen = nullptr;
    popup->done.Reset();
  }
  Sweep();
}

// static
bool MenuRunner::ClickMenuBar(SimpleMenuModel* bar, const std::vector<size_t>& path) {
  auto owned = std::make_unique<Popup>();
  Popup* click = owned.get();
  click->listed = false;
  click->levels.push_back(bar);
  Popups().push_back(std::move(owned));
  ++click->busy;
  const bool chosen = ChooseIn(click, path, /*keep=*/1);
  if (!chosen) CloseLevels(click, 1);
  Erase(click);
  Sweep();
  return chosen;
}

// static
std::vector<MenuPopupView> MenuRunnerTestControls::List() {
  // Reading asks script, which may change the popups: the records are copied first.
  std::vector<MenuPopupView> views;
  std::vector<std::vector<SimpleMenuModel*>> levels;
  for (const std::unique_ptr<Popup>& popup : Popups()) {
    if (!popup->listed || !popup->open) continue;
    views.push_back({popup->window_id, popup->position, popup->item_index, popup->source, {}});
    levels.push_back(popup->levels);
  }
  for (size_t i = 0; i < views.size(); ++i) {
    for (SimpleMenuModel* level : levels[i]) {
      std::vector<MenuItemView>& items = views[i].levels.emplace_back();
      for (size_t index = 0; index < level->GetItemCount(); ++index) items.push_back(ReadItem(level, index));
    }
  }
  return views;
}

// static
bool MenuRunnerTestControls::OpenSubmenus(int32_t window_id, const std::vector<size_t>& path) {
  Popup* popup = FindOpen(window_id);
  if (!popup) return false;
  ++popup->busy;
  const bool opened = OpenLevels(popup, path);
  --popup->busy;
  Sweep();
  return opened;
}

// static
bool MenuRunnerTestControls::Choose(int32_t window_id, const std::vector<size_t>& path) {
  Popup* popup = FindOpen(window_id);
  if (!popup) return false;
  ++popup->busy;
  if (!ChooseIn(popup, path, /*keep=*/0)) {
    --popup->busy;
    Sweep();
    return false;
  }
  base::OnceClosure done = std::move(popup->done);
  Erase(popup);
  Sweep();
  if (done) std::move(done).Run();
  return true;
}

}  // namespace ui
