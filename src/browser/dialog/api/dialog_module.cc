// The dialog module `kestrane_dialog` (require('kestrane').dialog): message boxes, the error box and the open
// and save dialogs, each as a synchronous function and as one answering a promise (docs/api.md, "Dialogs").

#include <v8.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/module_exports.h"
#include "src/binding/promise.h"
#include "src/browser/dialog/alert_box.h"
#include "src/browser/dialog/api/dialog_settings_converter.h"
#include "src/browser/dialog/file_dialog.h"

namespace api {

namespace {

// Joins the two values of the alert callback, since a promise resolves with one.
struct AlertAnswer {
  int32_t pressed_button;
  bool tickbox_ticked;
};

}  // namespace

}  // namespace api

namespace binding {

// Declared ahead of Alert, because a template specialization must come before the first use that
// would instantiate it. It converts towards script only.
template <>
struct Converter<api::AlertAnswer> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const api::AlertAnswer& answer) {
    // Pressing button 1 with the box ticked gives {pressedButton: 1, tickboxTicked: true}.
    Dictionary result = Dictionary::CreateEmpty(isolate);
    result.Set("pressedButton", answer.pressed_button);
    result.Set("tickboxTicked", answer.tickbox_ticked);
    return result.GetHandle();
  }
};

}  // namespace binding

namespace api {

namespace {

// Holds up the calling thread until the box closes and returns the button index alone; the check
// box's state is available only through Alert.
int32_t AlertSync(const MessageBoxSettings& settings) { return browser::alert_box::RunAlertSync(settings); }

v8::Local<v8::Promise> Alert(v8::Isolate* isolate, const MessageBoxSettings& settings) {
  binding::Promise<AlertAnswer> promise(isolate);
  // Taken before the promise is moved into the callback below, as the moved-from object should not
  // be asked for it afterwards.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // The callback owns the promise from here on, which keeps it alive until the box closes, long
  // after this function has returned. It runs on the main thread.
  browser::alert_box::RunAlert(settings, base::BindOnce(
                                             [](binding::Promise<AlertAnswer> promise, int32_t pressed, bool ticked) {
                                               promise.Resolve(AlertAnswer{pressed, ticked});
                                             },
                                             std::move(promise)));
  return handle;
}

// The id is the one given in the settings of an earlier alert. Dismissing that box also settles
// its promise, with the cancel button's index.
void DismissAlert(int32_t id) { browser::alert_box::DismissAlert(id); }

void ReportError(const std::u16string& heading, const std::u16string& content) {
  browser::alert_box::RunErrorAlert(heading, content);
}

v8::Local<v8::Value> PickFilesSync(v8::Isolate* isolate, const DialogSettings& settings) {
  std::vector<base::FilePath> paths;
  // A false result becomes undefined rather than an empty array, so a script must test for it
  // before using the paths.
  if (!browser::file_dialog::ShowOpenDialogSync(settings, &paths)) return v8::Undefined(isolate);
  return binding::ConvertToScript(isolate, paths);
}

v8::Local<v8::Promise> PickFiles(v8::Isolate* isolate, const DialogSettings& settings) {
  // The untyped promise is handed over whole: the file dialog code settles it and decides the
  // shape of the answer. The handle is again taken before the move.
  binding::PromiseBase promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  browser::file_dialog::ShowOpenDialog(settings, std::move(promise));
  return handle;
}

v8::Local<v8::Value> PickSaveTargetSync(v8::Isolate* isolate, const DialogSettings& settings) {
  base::FilePath path;
  // As with PickFilesSync, false becomes undefined, but success gives a single path, not an array.
  if (!browser::file_dialog::ShowSaveDialogSync(settings, &path)) return v8::Undefined(isolate);
  return binding::ConvertToScript(isolate, path);
}

v8::Local<v8::Promise> PickSaveTarget(v8::Isolate* isolate, const DialogSettings& settings) {
  binding::PromiseBase promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  browser::file_dialog::ShowSaveDialog(settings, std::move(promise));
  return handle;
}

}  // namespace

// Puts the functions above on the module's exports. The quoted names are what scripts call, so
// changing one breaks its callers, while the C++ names can differ, as tickbox and checkbox do.
void InitializeDialogModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                            v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context)
      .SetMethod("alertSync", &AlertSync)
      .SetMethod("alert", &Alert)
      .SetMethod("dismissAlert", &DismissAlert)
      .SetMethod("reportError", &ReportError)
      .SetMethod("pickFilesSync", &PickFilesSync)
      .SetMethod("pickFiles", &PickFiles)
      .SetMethod("pickSaveTargetSync", &PickSaveTargetSync)
      .SetMethod("pickSaveTarget", &PickSaveTarget);
}

}  // namespace api
