/*
 * Keeps the latest settings in one function-local static shared by both functions, and answers
 * without any thread or queue: the callback has already run by the time ShowMessageBox returns.
 */
#include "src/browser/dialog/api/message_box.h"

#include "engine/base/memory/no_destructor.h"

namespace api {

namespace {

std::optional<MessageBoxSettings>& LastSettings() {
  static base::NoDestructor<std::optional<MessageBoxSettings>> settings;
  return *settings;
}

}  // namespace

void ShowMessageBox(const MessageBoxSettings& settings, MessageBoxCallback callback) {
  LastSettings() = settings;
  std::move(callback).Run(0, settings.checkbox_checked);
}

const MessageBoxSettings* LastMessageBoxSettings() {
  const std::optional<MessageBoxSettings>& settings = LastSettings();
  return settings ? &*settings : nullptr;
}

}  // namespace api
