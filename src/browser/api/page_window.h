#pragma once

// The browser window of scripts (`new BrowserWindow(options)`): a base window that will show one page. So far
// it checks when and how it is made, and reports its renderer's responsiveness; the page it hosts (made or
// adopted through a web-contents view, closed before the window, focused, shown and titled with it) comes with
// the page wrapper.
//
// Main thread only.

#include <v8.h>

#include "engine/gin/wrapper_info.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/browser/api/renderer_responsiveness.h"
#include "src/browser/api/top_level_window.h"

namespace api {

inline constexpr char kBrowserWindowClassName[] = "BrowserWindow";
// Thrown when a script makes a browser window before the application is ready.
inline constexpr char kBrowserWindowNotReadyMessage[] = "Cannot create BrowserWindow before app is ready";
inline constexpr char kUnresponsiveEvent[] = "unresponsive";
inline constexpr char kResponsiveEvent[] = "responsive";

void InitializeBrowserWindowModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context, void* priv);

class PageWindow : public TopLevelWindow, public RendererResponsiveness::Delegate {
 public:
  static gin::WrapperInfo kWrapperInfo;

  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;
  ~PageWindow() override;

  // The class's template, made once per isolate; it inherits the base window's members.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // What the page's renderer reports (from the page's engine side).
  void OnRendererUnresponsive() { responsiveness_.OnRendererUnresponsive(); }
  void OnRendererResponsive() { responsiveness_.OnRendererResponsive(); }

  // TopLevelWindow: closes the child windows first, and no unresponsive report follows.
  void CloseImmediately() override;

 private:
  PageWindow(v8::Isolate* isolate, binding::Dictionary& options);

  static binding::ScriptWrapperBase* New(binding::CallArguments* args);

  // RendererResponsiveness::Delegate:
  void OnUnresponsive() override;
  void OnResponsive() override;

  RendererResponsiveness responsiveness_{this};
};

}  // namespace api
