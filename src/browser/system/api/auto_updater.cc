/*
 * Turns what the platform updater reports into events on one script object, and runs the sequence
 * that closes every window before an install. A report enters through one of the hook functions
 * exported beside the emitter, passes the process-wide delegate slot and reaches the updater,
 * which emits the matching event on its own wrapper. The install path runs the other way: script
 * calls end in CloseWindowsAndInstall, which applies the update at once when no window is open, or
 * else registers on the window list and is entered again when the list empties. The install
 * handler must be set through the hooks before that point, since applying does nothing without
 * one.
 */
#include "src/browser/system/api/auto_updater.h"

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/gin/handle.h"
#include "src/binding/call_arguments.h"
#include "src/binding/closure_converter.h"
#include "src/binding/dictionary.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/event_object.h"
#include "src/binding/function_template.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/module_exports.h"
#include "src/binding/time_converter.h"
#include "src/binding/translated_callback.h"
#include "src/browser/app/relauncher.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/window/open_window_list.h"

namespace api {

namespace {

// `code` and `domain` go together: only `code` is tested, and `domain` is read whenever `code` is
// set. Pass null for both to get a plain Error. Without a wrapper there is no object to emit on,
// and the report is dropped.
void EmitError(v8::Isolate* isolate, AutoUpdater* updater, const char* name, const std::string& message,
               const int32_t* code, const std::string* domain) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper;
  if (!updater->GetWrapper(isolate).ToLocal(&wrapper)) return;
  // Entered before the Error is made, because V8 builds it with the current context's Error
  // constructor; listeners in the wrapper's context can then recognise it with instanceof.
  v8::Context::Scope context_scope(wrapper->GetCreationContextChecked());
  v8::Local<v8::Object> error = v8::Exception::Error(gin::StringToV8(isolate, message)).As<v8::Object>();
  if (code) {
    binding::Dictionary fields(isolate, error);
    fields.Set(kErrorCodeKey, *code);
    fields.Set(kErrorDomainKey, *domain);
  }
  // The message travels twice, inside the Error and as a separate argument after it.
  binding::EmitEvent(isolate, wrapper, name, error.As<v8::Value>(), message);
}

// The script side's hooks: it is the platform updater, and reports through the delegate.
AutoUpdateDelegate* Delegate() { return AutoUpdatePlatform::GetDelegate(); }

// Like the other Notify functions, looks the delegate up at the moment of the call, so a report
// made before an updater exists or after it is gone is dropped without an error.
void NotifyChecking() {
  if (Delegate()) Delegate()->OnCheckingForUpdate();
}
void NotifyAvailable() {
  if (Delegate()) Delegate()->OnUpdateAvailable();
}
void NotifyNotAvailable() {
  if (Delegate()) Delegate()->OnUpdateNotAvailable();
}
// The date comes from script as milliseconds since the Unix epoch and is converted here: 86400000
// becomes the start of 2 January 1970, UTC.
void NotifyDownloaded(const std::string& notes, const std::string& name, double release_date_ms,
                      const std::string& url) {
  if (Delegate())
    Delegate()->OnUpdateDownloaded(notes, name, base::Time::FromMillisecondsSinceUnixEpoch(release_date_ms), url);
}
void NotifyError(const std::string& message) {
  if (Delegate()) Delegate()->OnError(message);
}
void NotifyErrorWithCode(const std::string& message, int32_t code, const std::string& domain) {
  if (Delegate()) Delegate()->OnErrorWithCode(message, code, domain);
}
// A script function arrives as a repeating closure while the platform slot takes a once closure,
// so a small lambda holding a copy bridges the two. The handler is used up by one ApplyUpdate;
// another install needs another call here.
void SetApplyUpdateHandler(base::RepeatingClosure handler) {
  AutoUpdatePlatform::SetApplyUpdateHandler(base::BindOnce([](base::RepeatingClosure run) { run.Run(); }, handler));
}
// Starts the relauncher for `arguments` (program path first); true when it started.
bool Relaunch(const std::vector<std::string>& arguments) { return browser::Relauncher::RelaunchApp(arguments); }

}  // namespace

gin::WrapperInfo AutoUpdater::kWrapperInfo;

// static
v8::Local<v8::Value> AutoUpdater::Create(v8::Isolate* isolate, browser::OpenWindowList* window_list) {
  auto* updater = new AutoUpdater(isolate, window_list);
  // The process has one delegate slot, so from here on reports reach this updater and no earlier
  // one.
  AutoUpdatePlatform::SetDelegate(updater);
  v8::Local<v8::Object> wrapper;
  if (!updater->GetWrapper(isolate).ToLocal(&wrapper)) return v8::Local<v8::Value>();
  return wrapper;
}

AutoUpdater::AutoUpdater(v8::Isolate* isolate, browser::OpenWindowList* window_list)
    : isolate_(isolate), window_list_(window_list) {}

// Empties the slot so that a later Notify call finds null instead of a destroyed object. The
// window list is touched only while this object is still registered on it, which is why the list
// has to outlive the updater.
AutoUpdater::~AutoUpdater() {
  AutoUpdatePlatform::SetDelegate(nullptr);
  if (observing_windows_) window_list_->RemoveObserver(this);
}

gin::ObjectTemplateBuilder AutoUpdater::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  // The check and the feed URL members go straight to the platform's static functions and need no
  // updater state. The setter takes the raw arguments and reads none of them, so whatever script
  // passes is ignored rather than rejected by a conversion. Only quitAndInstall works on the
  // updater itself.
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, GetTypeName())
      .SetMethod(kCheckForUpdatesMember,
                 binding::CreateMemberFunctionTemplate(isolate, &AutoUpdatePlatform::CheckNow, GetTypeName()))
      .SetMethod(kGetFeedUrlMember,
                 binding::CreateMemberFunctionTemplate(isolate, &AutoUpdatePlatform::GetSourceUrl, GetTypeName()))
      .SetMethod(kSetFeedUrlMember,
                 binding::CreateMemberFunctionTemplate(
                     isolate, [](binding::CallArguments*) { AutoUpdatePlatform::SetSource(); }, GetTypeName()))
      .SetMethod(kQuitAndInstallMember,
                 binding::CreateMemberFunctionTemplate(isolate, &AutoUpdater::CloseWindowsAndInstall, GetTypeName()));
}

// Runs once when no window is open and twice otherwise. With two windows open, the first pass
// emits the event, registers and asks both to close; the second comes from OnAllWindowsClosed,
// emits the event again, finds the list empty and applies the update.
void AutoUpdater::CloseWindowsAndInstall() {
  DCHECK_ON_MAIN_THREAD();
  EmitPlain(kBeforeQuitForUpdateEvent);
  if (window_list_->IsEmpty()) {
    AutoUpdatePlatform::ApplyUpdate();
    return;
  }
  // A second call while windows are still closing repeats the close request but must not register
  // again, so that one RemoveObserver undoes the registration. Registering comes before the close
  // request, or a list that empties during that request would tell nobody.
  if (!observing_windows_) {
    window_list_->AddObserver(this);
    observing_windows_ = true;
  }
  window_list_->CloseAllWindows();
}

void AutoUpdater::OnAllWindowsClosed() {
  // One round: a later all-windows-closed of the run is no reason to install again.
  window_list_->RemoveObserver(this);
  // Cleared before the next pass: if a listener of the before-quit event opens a window, that pass
  // finds the list filled again and has to be able to register anew.
  observing_windows_ = false;
  CloseWindowsAndInstall();
}

// Emits an event that carries nothing but its event object. When the wrapper or the event object
// cannot be had, the event is dropped silently.
void AutoUpdater::EmitPlain(const char* name) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper;
  if (!GetWrapper(isolate_).ToLocal(&wrapper)) return;
  v8::Context::Scope context_scope(wrapper->GetCreationContextChecked());
  gin::Handle<binding::EventObject> event = binding::EventObject::Create(isolate_);
  if (event.IsEmpty()) return;
  binding::EmitEvent(isolate_, wrapper, name, event.ToV8());
}

// With neither code nor domain the report goes out under its own event name, separate from the
// coded errors.
void AutoUpdater::OnError(const std::string& message) {
  EmitError(isolate_, this, kErrorMessageEvent, message, nullptr, nullptr);
}

void AutoUpdater::OnErrorWithCode(const std::string& message, int32_t code, const std::string& domain) {
  EmitError(isolate_, this, kErrorEvent, message, &code, &domain);
}

void AutoUpdater::OnCheckingForUpdate() { EmitPlain(kCheckingForUpdateEvent); }
void AutoUpdater::OnUpdateAvailable() { EmitPlain(kUpdateAvailableEvent); }
void AutoUpdater::OnUpdateNotAvailable() { EmitPlain(kUpdateNotAvailableEvent); }

void AutoUpdater::OnUpdateDownloaded(const std::string& release_notes, const std::string& release_name,
                                     base::Time release_date, const std::string& update_url) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper;
  if (!GetWrapper(isolate_).ToLocal(&wrapper)) return;
  v8::Context::Scope context_scope(wrapper->GetCreationContextChecked());
  gin::Handle<binding::EventObject> event = binding::EventObject::Create(isolate_);
  if (event.IsEmpty()) return;
  // The updater lives as long as the process's exports hold it; the function may outlive neither.
  v8::Local<v8::Function> install = binding::CreateFunctionFromCallback(
      isolate_,
      base::BindRepeating([](AutoUpdater* updater, binding::CallArguments*) { updater->CloseWindowsAndInstall(); },
                          base::Unretained(this)),
      /*one_time=*/true);
  // Listeners read these by position: event, notes, name, date, URL, install function. A new
  // argument belongs at the end.
  binding::EmitEvent(isolate_, wrapper, kUpdateDownloadedEvent, event.ToV8(), release_notes, release_name, release_date,
                     update_url, install.As<v8::Value>());
}

void InitializeAutoUpdaterModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                 v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  // Tested before the updater is made, because the updater keeps the window list pointer for life
  // and has no path for a missing one.
  CHECK(process_object) << "the auto-updater needs the main process's window list";
  v8::Local<v8::Value> updater = AutoUpdater::Create(isolate, process_object->window_list());
  v8::Local<v8::Object> platform = v8::Object::New(isolate);
  {
    binding::ModuleExports hooks(platform, context);
    // These hook names are literals, not header constants, so a rename here has to be matched by
    // hand in the script that calls them.
    hooks.SetMethod("notifyCheckingForUpdate", &NotifyChecking)
        .SetMethod("notifyUpdateAvailable", &NotifyAvailable)
        .SetMethod("notifyUpdateNotAvailable", &NotifyNotAvailable)
        .SetMethod("notifyUpdateDownloaded", &NotifyDownloaded)
        .SetMethod("notifyError", &NotifyError)
        .SetMethod("notifyErrorWithCode", &NotifyErrorWithCode)
        .SetMethod("setApplyUpdateHandler", &SetApplyUpdateHandler)
        .SetMethod("relaunch", &Relaunch);
  }
  binding::ModuleExports(exports, context)
      .Set(kAutoUpdaterExport, updater)
      .Set(kAutoUpdatePlatformExport, platform.As<v8::Value>());
}

}  // namespace api
