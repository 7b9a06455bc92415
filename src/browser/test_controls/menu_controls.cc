/*
 * Gives scripts a view of open popup menus and the means to act on them and on a window's menu
 * bar. Popups are addressed by window id through ui::MenuRunnerTestControls, while the menu bar
 * and shortcut controls take the window object and work on its platform window. Paths arrive as
 * signed script integers and pass through ToPath before the menu code sees them. menuPopups
 * supplies the indexes for such paths, since levels and items are listed in order.
 */
#include "src/browser/test_controls/menu_controls.h"

#include <cstdint>
#include <vector>

#include "engine/ui/menus/menu_runner.h"
#include "src/binding/accelerator_converter.h"
#include "src/binding/context_menu_converter.h"
#include "src/binding/dictionary.h"
#include "src/browser/window/api/top_level_window.h"
#include "src/browser/window/platform_window.h"

namespace test_controls {

namespace {

using Controls = ui::MenuRunnerTestControls;

// False for a negative index.
bool ToPath(const std::vector<int32_t>& indexes, std::vector<size_t>* path) {
  // Negative indexes must be refused before the cast, as -1 would become a huge size_t. On failure
  // the output keeps what came earlier, so [1, -1] leaves [1] behind; callers must drop the path
  // when this returns false. An empty list succeeds with an empty path.
  for (int32_t index : indexes) {
    if (index < 0) return false;
    path->push_back(static_cast<size_t>(index));
  }
  return true;
}

// Nests three layers: popups, then the levels of each popup, then the items of each level. Hidden
// and disabled items are listed too, with their flags, so an item's place in the array is its
// place in the level.
v8::Local<v8::Value> MenuPopups(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> popups;
  for (const ui::MenuPopupView& view : Controls::List()) {
    binding::Dictionary popup = binding::Dictionary::CreateEmpty(isolate);
    popup.Set("window", view.window_id);
    popup.Set("x", view.position.x());
    popup.Set("y", view.position.y());
    popup.Set("itemIndex", view.item_index);
    popup.Set("source", view.source);
    std::vector<v8::Local<v8::Value>> levels;
    for (const std::vector<ui::MenuItemView>& level : view.levels) {
      std::vector<v8::Local<v8::Value>> items;
      for (const ui::MenuItemView& item : level) {
        binding::Dictionary entry = binding::Dictionary::CreateEmpty(isolate);
        entry.Set("kind", static_cast<int32_t>(item.type));
        entry.Set("label", item.label);
        entry.Set("visible", item.visible);
        entry.Set("enabled", item.enabled);
        entry.Set("checked", item.checked);
        entry.Set("shortcut", item.shortcut_text);
        items.push_back(entry.GetHandle());
      }
      // Each level is turned into a script array of its own first, which makes levels an array of
      // arrays and not one flat list of items.
      levels.push_back(binding::ConvertToScript(isolate, items));
    }
    popup.Set("levels", levels);
    popups.push_back(popup.GetHandle());
  }
  return binding::ConvertToScript(isolate, popups);
}

// The path is read from the top level down: [2, 0] means item 2 of the popup, then item 0 of its
// submenu. A negative index gives false and leaves the menu untouched.
bool OpenMenuLevels(int32_t window_id, const std::vector<int32_t>& indexes) {
  std::vector<size_t> path;
  return ToPath(indexes, &path) && Controls::OpenSubmenus(window_id, path);
}

// Takes the same kind of path as OpenMenuLevels, with the last index naming the item to choose.
bool ChooseMenuItem(int32_t window_id, const std::vector<int32_t>& indexes) {
  std::vector<size_t> path;
  return ToPath(indexes, &path) && Controls::Choose(window_id, path);
}

bool DismissMenu(int32_t window_id) { return Controls::Dismiss(window_id); }

// Needs a live window, whose platform window is used unchecked. A window without a menu model
// answers false before the path is looked at.
bool ClickMenuBar(api::TopLevelWindow* window, const std::vector<int32_t>& indexes) {
  std::vector<size_t> path;
  browser::MenuItemModel* bar = window->GetPlatformWindow()->menu_model();
  return bar && ToPath(indexes, &path) && ui::MenuRunner::ClickMenuBar(bar, path);
}

// The accelerator has already been converted from the script's value by the binding layer, and the
// result says whether the menu handled it.
bool PressWindowAccelerator(api::TopLevelWindow* window, const ui::Accelerator& accelerator) {
  return window->GetPlatformWindow()->HandleMenuShortcut(accelerator);
}

}  // namespace

void AddMenuControls(binding::ModuleExports& members) {
  members.SetMethod("menuPopups", &MenuPopups)
      .SetMethod("openMenuLevels", &OpenMenuLevels)
      .SetMethod("chooseMenuItem", &ChooseMenuItem)
      .SetMethod("dismissMenu", &DismissMenu)
      .SetMethod("clickMenuBar", &ClickMenuBar)
      .SetMethod("pressWindowAccelerator", &PressWindowAccelerator);
}

}  // namespace test_controls
