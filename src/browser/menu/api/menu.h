#pragma once

// The menu module `kestrane_menu`: `CommandMenu`, a menu built item by item with explicit indexes and command
// ids. Its items live in the object's model; what changes while the application runs (checked, enabled,
// visible, the accelerator, whether the accelerator works, the presenter hint) is not stored but asked of the
// object's own script methods each time (lib/browser/api/menu.js defines them), and choosing an item calls its
// `performCommand`. The object emits `menu-opening` and `menu-closing` and keeps itself alive while shown.
//
// A menu inserted as a submenu is kept alive by its parent until `removeAll` or the parent's end. Showing the
// menu as a window's popup is the platform half's (src/browser/menu/win/menu_win.h).
//
// Main thread only.

#include <v8.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/gin/wrapper_info.h"
#include "engine/ui/menu_source_type.h"
#include "src/binding/call_arguments.h"
#include "src/binding/error_raiser.h"
#include "src/binding/script_wrapper_base.h"
#include "src/browser/menu/menu_item_model.h"

namespace api {

class TopLevelWindow;

// The script-visible names (docs/api.md).
inline constexpr char kCommandMenuClassName[] = "CommandMenu";
inline constexpr char kMenuOpeningEvent[] = "menu-opening";
inline constexpr char kMenuClosingEvent[] = "menu-closing";
// A putNested that would make the menu its own submenu, directly or further down.
inline constexpr char kNestedCycleMessage[] = "A menu cannot be nested in itself or in one of its submenus";

void InitializeMenuModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module, v8::Local<v8::Context> context,
                          void* priv);

class Menu : public binding::ScriptWrapperBase, public browser::MenuItemDelegate, public browser::MenuShowObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  ~Menu() override;

  browser::MenuItemModel* model() { return &model_; }

  // Shows the menu as the window's popup at (x, y); `done` runs once it has closed.
  virtual void PresentIn(TopLevelWindow* window, int32_t x, int32_t y, int32_t item_index, ui::MenuSourceType source,
                         base::RepeatingClosure done) = 0;
  // Closes the popup the menu shows for the window with that id; nothing when it shows none.
  virtual void DismissIn(int32_t window_id) = 0;
  std::u16string ReadShortcutTextAt(size_t index) const;

  // A callback that keeps the script object alive until it has run `callback` (or is destroyed unrun, which
  // drops `callback`); without a script object it does nothing.
  base::OnceClosure KeepAliveUntil(base::OnceClosure callback);

 protected:
  Menu();

 private:
  struct Nested {
    v8::Global<v8::Object> object;
    base::WeakPtr<Menu> menu;
  };

  // The members, in their order on the prototype.
  void PutCommand(binding::ErrorRaiser errors, int32_t index, int32_t command_id, const std::u16string& label);
  void PutToggle(binding::ErrorRaiser errors, int32_t index, int32_t command_id, const std::u16string& label);
  void PutChoice(binding::ErrorRaiser errors, int32_t index, int32_t command_id, const std::u16string& label,
                 int32_t group_id);
  void PutDivider(binding::ErrorRaiser errors, int32_t index);
  void PutNested(binding::ErrorRaiser errors, int32_t index, int32_t command_id, const std::u16string& label,
                 Menu* menu);
  void PutImage(binding::CallArguments* args);
  void PutRemark(binding::ErrorRaiser errors, int32_t index, const std::u16string& text);
  void PutNote(binding::ErrorRaiser errors, int32_t index, const std::u16string& text);
  void PutTag(binding::ErrorRaiser errors, int32_t index, const std::u16string& text);
  void RemoveAll();
  int32_t LocateCommand(int32_t command_id) const;
  int32_t CountEntries() const;
  int32_t ReadCommand(binding::ErrorRaiser errors, int32_t index) const;
  std::u16string ReadLabel(binding::ErrorRaiser errors, int32_t index) const;
  std::u16string ReadRemark(binding::ErrorRaiser errors, int32_t index) const;
  std::u16string ReadNote(binding::ErrorRaiser errors, int32_t index) const;
  bool ReadChecked(binding::ErrorRaiser errors, int32_t index) const;
  bool ReadEnabled(binding::ErrorRaiser errors, int32_t index) const;
  bool ReadPresenterHint(binding::ErrorRaiser errors, int32_t index) const;
  bool ReadVisible(binding::ErrorRaiser errors, int32_t index) const;
  std::u16string ReadShortcutText(binding::ErrorRaiser errors, int32_t index) const;

  // True when `index` names an item (or, `for_insertion`, a place to insert at); throws the RangeError else.
  bool CheckIndex(binding::ErrorRaiser errors, int32_t index, bool for_insertion = false) const;
  // The root of the tree this menu is in tells its model's tree observers.
  void NotifyTreeChanged();
  // Lets the submenus go (their parent is no longer this menu).
  void ReleaseNested();

  // Calls the script method `name` with `arguments` on the object; empty when nothing answered.
  v8::Local<v8::Value> Ask(const char* name, std::vector<v8::Local<v8::Value>> arguments) const;
  bool AskBoolean(const char* name, int command_id) const;

  // browser::MenuItemDelegate:
  bool IsCommandIdChecked(int command_id) const override;
  bool IsCommandIdEnabled(int command_id) const override;
  bool IsCommandIdVisible(int command_id) const override;
  void ExecuteCommand(int command_id, int event_flags) override;
  void OnMenuWillShow() override;
  bool QueryAccelerator(int command_id, bool use_default, ui::Accelerator* accelerator) const override;
  bool IsAcceleratorWanted(int command_id) const override;
  bool QueryPresenterHint(int command_id) const override;

  // browser::MenuShowObserver:
  void OnModelWillShow() override;
  void OnModelWillClose() override;

  v8::Global<v8::Object> pin_;
  browser::MenuItemModel model_;
  base::WeakPtr<Menu> parent_;
  std::vector<Nested> nested_;
  base::WeakPtrFactory<Menu> weak_factory_{this};
};

}  // namespace api
