#pragma once

// The global-shortcut module: scripts claim keyboard accelerators for the whole desktop; a registered
// accelerator runs its callback even while no window of the application has the focus. The object keeps one
// callback per accelerator it holds at the process's shortcut listener (content::GlobalShortcutListener).
//
// Every method that changes registrations throws before the application is ready. Main thread only; a pressed
// accelerator runs its callback synchronously, and the callback may change the registrations, its own too.

#include <v8.h>

#include <map>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/content/browser/global_shortcut_listener.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ui/accelerators/accelerator.h"
#include "src/binding/error_raiser.h"

namespace api {

inline constexpr char kGlobalShortcutExportName[] = "globalShortcut";
inline constexpr char kGlobalShortcutTypeName[] = "GlobalShortcut";
inline constexpr char kGlobalShortcutNotReadyError[] = "globalShortcut cannot be used before the app is ready";

void InitializeGlobalShortcutModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context, void* priv);

class GlobalShortcut : public content::GlobalShortcutListener::Observer, public gin::Wrappable<GlobalShortcut> {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The object with its wrapper, which owns it; null when no wrapper can be made.
  static GlobalShortcut* Create(v8::Isolate* isolate, content::GlobalShortcutListener* listener);

  GlobalShortcut(const GlobalShortcut&) = delete;
  GlobalShortcut& operator=(const GlobalShortcut&) = delete;

  // The methods. All or nothing within one call: a refusal undoes what this call registered, and only that.
  bool RegisterAll(binding::ErrorRaiser errors, const std::vector<ui::Accelerator>& accelerators,
                   const base::RepeatingClosure& callback);
  bool Register(binding::ErrorRaiser errors, const ui::Accelerator& accelerator,
                const base::RepeatingClosure& callback);
  bool IsRegistered(const ui::Accelerator& accelerator) const { return callbacks_.contains(accelerator); }
  void Unregister(binding::ErrorRaiser errors, const ui::Accelerator& accelerator);
  void UnregisterAll(binding::ErrorRaiser errors);

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kGlobalShortcutTypeName; }

  // content::GlobalShortcutListener::Observer:
  void OnKeyPressed(const ui::Accelerator& accelerator) override;

 private:
  explicit GlobalShortcut(content::GlobalShortcutListener* listener);
  ~GlobalShortcut() override;

  // Throws the not-ready Error and answers false before the application is ready.
  static bool CheckReady(const binding::ErrorRaiser& errors);
  bool RegisterWhenReady(const ui::Accelerator& accelerator, const base::RepeatingClosure& callback);
  void UnregisterWhenReady(const ui::Accelerator& accelerator);

  content::GlobalShortcutListener* const listener_;
  std::map<ui::Accelerator, base::RepeatingClosure> callbacks_;
};

}  // namespace api
