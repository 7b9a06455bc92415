// The app object's jump list: its settings (the minimum slots, the items the user removed) and replacing it
// with script categories, on the shell's destination list of the taskbar identity.

#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "engine/win/shell_records.h"
#include "src/binding/dictionary.h"
#include "src/browser/app/api/app.h"
#include "src/browser/app/api/jump_list_converter.h"
#include "src/browser/app/browser_application.h"

namespace api {

namespace {

constexpr char kMinItemsKey[] = "minItems";
constexpr char kRemovedItemsKey[] = "removedItems";
constexpr char kJumpListArgumentError[] = "Argument must be null or an array of categories";
constexpr char kBeginFailedLog[] = "Failed to begin the jump list transaction";
constexpr char kCommitFailedLog[] = "Failed to commit the changes to the jump list";
constexpr char kNoIdentityLog[] = "The jump list needs the application's taskbar identity";

// These codes are positions in the text table behind JumpListResultText: 0 gives "ok", 1
// "argumentError" and 2 "error". Changing a number here or the order there changes what scripts
// receive.
constexpr int kResultOk = 0;
constexpr int kResultArgumentError = 1;
constexpr int kResultError = 2;
constexpr int kDefaultMinItems = 10;

}  // namespace

// The settings come out of beginning a list transaction, which is aborted at once because nothing
// is to be changed. When there is no identity or the transaction cannot begin, the failure is only
// logged and the script still gets an object with both keys.
v8::Local<v8::Value> App::GetJumpListSettings(v8::Isolate* isolate) {
  int min_items = kDefaultMinItems;
  std::vector<win::DestinationItem> removed;
  browser::BrowserApplication* application = this->application();
  std::u16string app_id = application ? application->GetAppUserModelId() : std::u16string();
  if (app_id.empty()) {
    // Without an identity there is no list to read: the defaults.
    LOG(ERROR) << kNoIdentityLog;
  } else {
    win::DestinationListEditor editor(app_id);
    if (editor.Begin(&min_items, &removed)) {
      editor.Abort();
    } else {
      LOG(ERROR) << kBeginFailedLog;
    }
  }
  binding::Dictionary settings = binding::Dictionary::CreateEmpty(isolate);
  settings.Set(kMinItemsKey, min_items);
  settings.Set(kRemovedItemsKey, removed);
  return settings.GetHandle();
}

// Returns the outcome as text. A wrong argument also throws a TypeError, while failures of the
// list itself are reported by the text alone.
std::string App::SetJumpList(binding::ErrorRaiser errors, v8::Local<v8::Value> value) {
  std::vector<win::DestinationCategory> categories;
  // Null asks for removal and has to be told apart before the conversion, which expects an array
  // of categories.
  const bool remove = value->IsNull();
  if (!remove && !binding::ConvertFromScript(errors.isolate(), value, &categories)) {
    errors.ThrowTypeError(kJumpListArgumentError);
    return JumpListResultText(kResultArgumentError);
  }
  browser::BrowserApplication* application = this->application();
  std::u16string app_id = application ? application->GetAppUserModelId() : std::u16string();
  if (app_id.empty()) {
    LOG(ERROR) << kNoIdentityLog;
    return JumpListResultText(kResultError);
  }
  win::DestinationListEditor editor(app_id);
  // Removal needs no transaction, so it comes before Begin and returns by itself.
  if (remove) return JumpListResultText(editor.Delete() ? kResultOk : kResultError);
  if (!editor.Begin(nullptr, nullptr)) return JumpListResultText(kResultError);
  // The commit goes ahead whatever code Append gave. A failed commit replaces only an "ok": code 0
  // becomes 2, "error", but a code of 5 from Append stays 5, since it says more about the cause.
  int code = editor.Append(categories);
  if (!editor.Commit()) {
    LOG(ERROR) << kCommitFailedLog;
    if (code == kResultOk) code = kResultError;
  }
  return JumpListResultText(code);
}

}  // namespace api
