// Message boxes on this platform: task dialogs, owned by the parent window's native window.

#include <memory>
#include <utility>
#include <vector>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/win/task_dialog.h"
#include "src/browser/dialog/alert_box.h"
#include "src/browser/dialog/alert_box_registry.h"
#include "src/browser/dialog/dialog_thread.h"

namespace browser::alert_box {

namespace {

// The one button of a box given none.
constexpr char16_t kDefaultButtonLabel[] = u"OK";

// Called on the thread that asked for the box, so the dialog thread works from this finished copy
// and never has to look at the parent window or the icon itself.
win::TaskDialogConfig ConfigOf(const api::MessageBoxSettings& settings) {
  win::TaskDialogConfig config;
  config.owner = settings.parent_window ? settings.parent_window->GetNativeHandle() : nullptr;
  config.kind = settings.type;
  config.title = base::UTF8ToUTF16(settings.title);
  config.message = base::UTF8ToUTF16(settings.message);
  config.detail = base::UTF8ToUTF16(settings.detail);
  for (const std::string& label : settings.buttons) config.buttons.push_back(base::UTF8ToUTF16(label));
  // The default goes in after the loop, so the config has at least one button, and a box without
  // labels can still be answered.
  if (config.buttons.empty()) config.buttons.push_back(kDefaultButtonLabel);
  config.default_button = settings.default_id;
  config.command_links = !settings.no_link;
  config.checkbox_label = base::UTF8ToUTF16(settings.checkbox_label);
  config.checkbox_checked = settings.checkbox_checked;
  config.icon_width = settings.icon.IsEmpty() ? 0 : settings.icon.width();
  return config;
}

std::optional<api::MessageBoxSettings>& LastSettings() {
  static base::NoDestructor<std::optional<api::MessageBoxSettings>> settings;
  return *settings;
}

// What one closed box yields, carried by value from the dialog thread to the reply.
struct Answer {
  int32_t button = 0;
  bool checkbox_checked = false;
};

// The box itself, on the calling thread; `slot` (may be null) hears its handle.
Answer RunAlertCore(const win::TaskDialogConfig& config, int32_t cancel_id, AlertHandleSlot* slot) {
  // The handle is known only once the box exists, so the slot is told from this callback; when
  // Created returns true the box is closed again at once. Without a slot nothing outside can close
  // it.
  win::TaskDialogResult result = win::ShowTaskDialog(config, [slot](int64_t handle) {
    if (slot && slot->Created(handle)) win::CloseTaskDialog(handle);
  });
  // A box closed without a button answers with the cancel index if there is one: cancel_id 2 gives
  // 2, while -1 gives 0, the first button.
  return {result.button.value_or(cancel_id >= 0 ? cancel_id : 0), result.checkbox_checked};
}

}  // namespace

// Neither records the settings nor registers an id, so DismissAlert cannot reach a box shown this
// way.
int32_t RunAlertSync(const api::MessageBoxSettings& settings) {
  return RunAlertCore(ConfigOf(settings), settings.cancel_id, nullptr).button;
}

void RunAlert(const api::MessageBoxSettings& settings, AlertCallback callback) {
  LastSettings() = settings;
  std::shared_ptr<AlertHandleSlot> slot;
  if (settings.id) {
    // An older box with this id must go before the new one registers; in the reverse order the
    // dismissal would hit the new box.
    DismissAlert(*settings.id);
    slot = AlertBoxRegistry::Get()->Register(*settings.id);
  }
  RunOnDialogThreadWithResult(
      base::BindOnce(
          [](win::TaskDialogConfig config, int32_t cancel_id, std::optional<int32_t> id,
             std::shared_ptr<AlertHandleSlot> slot) {
            Answer answer = RunAlertCore(config, cancel_id, slot.get());
            // A newer box may have taken the same id while this one was closing, so the slot goes
            // along to tell which registration is meant.
            if (id) AlertBoxRegistry::Get()->Unregister(*id, slot.get());
            return answer;
          },
          ConfigOf(settings), settings.cancel_id, settings.id, std::move(slot)),
      base::BindOnce([](AlertCallback callback,
                        Answer answer) { std::move(callback).Run(answer.button, answer.checkbox_checked); },
                     std::move(callback)));
}

void DismissAlert(int32_t id) {
  // With no handle returned there is nothing to close here.
  if (std::optional<int64_t> handle = AlertBoxRegistry::Get()->Dismiss(id)) win::CloseTaskDialog(*handle);
}

void RunErrorAlert(const std::u16string& heading, const std::u16string& content) {
  win::ShowErrorBox(heading, content);
}

const api::MessageBoxSettings* LastAlertSettings() {
  const std::optional<api::MessageBoxSettings>& settings = LastSettings();
  return settings ? &*settings : nullptr;
}

}  // namespace browser::alert_box
