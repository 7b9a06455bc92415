/*
 * Carries script calls to the process's shortcut listener and key presses back to script
 * callbacks. A registration goes to the listener first and is recorded in callbacks_ only once
 * accepted, so that map decides both what isRegistered answers and which callback a press runs.
 * The script methods that change registrations check readiness once, then work through the
 * unchecked WhenReady helpers. Module initialization creates one object and exports its wrapper.
 */
#include "src/browser/system/api/global_shortcut.h"

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "src/binding/accelerator_converter.h"
#include "src/binding/closure_converter.h"
#include "src/binding/function_template.h"
#include "src/binding/module_exports.h"
#include "src/browser/app/browser_application.h"

namespace api {

gin::WrapperInfo GlobalShortcut::kWrapperInfo;

// static
GlobalShortcut* GlobalShortcut::Create(v8::Isolate* isolate, content::GlobalShortcutListener* listener) {
  // Deleted by hand only while no wrapper owns it; after GetWrapper succeeds, callers must not
  // delete the pointer.
  auto* shortcut = new GlobalShortcut(listener);
  v8::Local<v8::Object> wrapper;
  if (!shortcut->GetWrapper(isolate).ToLocal(&wrapper)) {
    delete shortcut;
    return nullptr;
  }
  return shortcut;
}

GlobalShortcut::GlobalShortcut(content::GlobalShortcutListener* listener) : listener_(listener) {
  DCHECK_ON_MAIN_THREAD();
}

GlobalShortcut::~GlobalShortcut() {
  DCHECK_ON_MAIN_THREAD();
  // Nothing can have been registered before the application was ready, so there is no error to raise here.
  callbacks_.clear();
  // The listener was handed this object as an observer, so its claims have to go before the object
  // does, or a later press would reach a destroyed object.
  listener_->UnregisterAccelerators(this);
}

// static
bool GlobalShortcut::CheckReady(const binding::ErrorRaiser& errors) {
  browser::BrowserApplication* application = browser::BrowserApplication::Get();
  // A missing application counts as not ready, so a very early call gets the script error rather
  // than a null dereference.
  if (application && application->IsReady()) return true;
  errors.ThrowError(kGlobalShortcutNotReadyError);
  return false;
}

bool GlobalShortcut::RegisterAll(binding::ErrorRaiser errors, const std::vector<ui::Accelerator>& accelerators,
                                 const base::RepeatingClosure& callback) {
  if (!CheckReady(errors)) return false;
  // What this call added: an accelerator held from an earlier call is not undone.
  std::vector<ui::Accelerator> added;
  for (const ui::Accelerator& accelerator : accelerators) {
    // Asked before registering, since afterwards the answer would be true either way. This also
    // covers a list that repeats an accelerator: the second time it is already held, so it enters
    // the undo list once.
    const bool held_before = IsRegistered(accelerator);
    if (!RegisterWhenReady(accelerator, callback)) {
      // For a list A, B, C with B held from before and C refused, the undo list holds only A: A is
      // released and B stays registered.
      for (const ui::Accelerator& undone : added) UnregisterWhenReady(undone);
      return false;
    }
    if (!held_before) added.push_back(accelerator);
  }
  // An empty list also ends here: nothing is registered and the answer is true.
  return true;
}

bool GlobalShortcut::Register(binding::ErrorRaiser errors, const ui::Accelerator& accelerator,
                              const base::RepeatingClosure& callback) {
  if (!CheckReady(errors)) return false;
  return RegisterWhenReady(accelerator, callback);
}

bool GlobalShortcut::RegisterWhenReady(const ui::Accelerator& accelerator, const base::RepeatingClosure& callback) {
  // A refusal returns before the map is touched, so the map never names an accelerator the
  // listener turned down.
  if (!listener_->RegisterAccelerator(accelerator, this)) return false;
  callbacks_[accelerator] = callback;
  return true;
}

void GlobalShortcut::Unregister(binding::ErrorRaiser errors, const ui::Accelerator& accelerator) {
  if (!CheckReady(errors)) return;
  UnregisterWhenReady(accelerator);
}

void GlobalShortcut::UnregisterWhenReady(const ui::Accelerator& accelerator) {
  // The erase doubles as the ownership test: an accelerator this object does not hold is ignored
  // and the listener is not asked to drop it.
  if (callbacks_.erase(accelerator) == 0) return;
  listener_->UnregisterAccelerator(accelerator, this);
}

void GlobalShortcut::UnregisterAll(binding::ErrorRaiser errors) {
  if (!CheckReady(errors)) return;
  callbacks_.clear();
  listener_->UnregisterAccelerators(this);
}

void GlobalShortcut::OnKeyPressed(const ui::Accelerator& accelerator) {
  auto entry = callbacks_.find(accelerator);
  // A press the system queued just before the accelerator went is no reason to stop the process.
  if (entry == callbacks_.end()) return;
  // The copy keeps the callback alive for its whole run, whatever it does to the registrations.
  const base::RepeatingClosure callback = entry->second;
  // The callback may unregister its own accelerator, which invalidates the map entry, so neither
  // the entry nor the map is used after this call.
  callback.Run();
}

gin::ObjectTemplateBuilder GlobalShortcut::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  const char* type_name = GetTypeName();
  auto member = [isolate, type_name](auto method) {
    return binding::CreateMemberFunctionTemplate(isolate, method, type_name);
  };
  return gin::ObjectTemplateBuilder(isolate, type_name)
      .SetMethod("registerAll", member(&GlobalShortcut::RegisterAll))
      .SetMethod("register", member(&GlobalShortcut::Register))
      .SetMethod("isRegistered", member(&GlobalShortcut::IsRegistered))
      .SetMethod("unregister", member(&GlobalShortcut::Unregister))
      .SetMethod("unregisterAll", member(&GlobalShortcut::UnregisterAll));
}

void InitializeGlobalShortcutModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                    v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  GlobalShortcut* shortcut = GlobalShortcut::Create(isolate, content::GlobalShortcutListener::GetInstance());
  v8::Local<v8::Object> wrapper;
  // The null test has to come first, because Create returns null when the wrapper cannot be made.
  // Without a wrapper there is nothing to export, so the process stops.
  CHECK(shortcut && shortcut->GetWrapper(isolate).ToLocal(&wrapper)) << "the global-shortcut object has no wrapper";
  binding::ModuleExports(exports, context).Set(kGlobalShortcutExportName, wrapper.As<v8::Value>());
}

}  // namespace api
