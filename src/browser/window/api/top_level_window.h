#pragma once

// The base window of scripts (`new BaseWindow(options)`): a top-level window with no content of its own beyond
// its content view. The object owns its native window (browser::PlatformWindow), observes it and turns every
// notification into an event on its script object; listeners of "close", "will-resize", "will-move" and
// "system-context-menu" may veto the default. Every window gets a process-wide id (1, 2, ...; never reused)
// through which BaseWindow.fromId and BaseWindow.getAllWindows find it again, and keeps its parent and child
// windows and its window-message hooks. The script names are listed in docs/api.md.
//
// Life cycle:
//   created    the constructor has run, the wrapper is bound and held (the object is not collected), the
//              native window is open
//   closed     the native window reported that it closed: the object left the id map, its wrapper no longer
//              leads to it (every member throws "Object has been destroyed"), "closed" was emitted, and the
//              object's deletion is posted
//   destroyed  the object is deleted; its native window's deletion is posted, never done inside the native
//              window's own notification
//
// Main thread only.

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/gin/wrapper_info.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/event_emission.h"
#include "src/binding/id_tracked_object.h"
#include "src/binding/key_weak_map.h"
#include "src/binding/ref_counted_persistent.h"
#include "src/binding/script_wrapper_base.h"
#include "src/browser/window/platform_window.h"
#include "src/browser/window/platform_window_observer.h"

namespace binding {
class ErrorRaiser;
}

namespace api {

class View;

// The constructor's export name and class name, and its two statics.
inline constexpr char kBaseWindowClassName[] = "BaseWindow";
inline constexpr char kFromIdFunctionName[] = "fromId";
inline constexpr char kGetAllWindowsFunctionName[] = "getAllWindows";

// Option keys the base window reads itself (the native window reads the others, platform_window_options.h).
inline constexpr char kParentOption[] = "parent";
inline constexpr char kOffscreenOption[] = "offscreen";
inline constexpr char kIconOption[] = "icon";

void InitializeBaseWindowModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                v8::Local<v8::Context> context, void* priv);

class TopLevelWindow : public binding::IdTrackedObjectBase,
                       public binding::ScriptWrapperBase,
                       public browser::PlatformWindowObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  TopLevelWindow(const TopLevelWindow&) = delete;
  TopLevelWindow& operator=(const TopLevelWindow&) = delete;
  ~TopLevelWindow() override;

  // The class's template, made once per isolate.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  // Binds the members in their order on `class_template` (also the browser window's, which inherits them).
  static void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template);

  // The live window object with that id; null when there is none.
  static TopLevelWindow* FromId(v8::Isolate* isolate, int32_t id);
  // The script object of a native window's window object; null when none is alive.
  static v8::Local<v8::Value> ScriptObjectOf(v8::Isolate* isolate, browser::PlatformWindow* window);

  // The constructor's statics: the window object with that id or null; every window object, by id.
  static v8::Local<v8::Value> FromIdForScript(v8::Isolate* isolate, int32_t id);
  static v8::Local<v8::Value> GetAllForScript(v8::Isolate* isolate);

  browser::PlatformWindow* GetPlatformWindow() const { return window_.get(); }

  // binding::ScriptWrapperBase:
  void AttachWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) override;

  // Emits `name` with a fresh event object and `values`; true when a listener prevented the default. Nothing
  // is emitted, and false returned, once the object no longer has its wrapper.
  template <typename... Values>
  bool Emit(std::string_view name, const Values&... values);
  // The same from a posted task, while the object still lives.
  void EmitSoon(const char* name);

  // Closes the native window without asking anyone; nothing when it is closed already.
  virtual void CloseImmediately();

 protected:
  TopLevelWindow(v8::Isolate* isolate, binding::Dictionary& options);

  // The first argument as options when it is an object; otherwise empty options.
  static binding::Dictionary OptionsFromArguments(binding::CallArguments* args);
  // The native window applies its general options; the window's title defaults to the application's name.
  void InitNativeWindowFromOptions(binding::Dictionary& options);

  // The live objects of the child windows, by id.
  std::vector<TopLevelWindow*> GetChildWindowObjects();

  // Members the browser window overrides.
  virtual void Focus();
  virtual void Blur();
  virtual void SetBackgroundColor(const std::string& color);
  virtual void SetSubtitle(v8::Local<v8::Value> value);

  // browser::PlatformWindowObserver:
  void OnWillClose(bool* prevent) override;
  void OnClosed() override;
  void OnEndSession() override;
  void OnBlur() override;
  void OnFocus() override;
  void OnShow() override;
  void OnHide() override;
  void OnMaximize() override;
  void OnUnmaximize() override;
  void OnMinimize() override;
  void OnRestore() override;
  void OnWillResize(const gfx::Rect& new_bounds, ui::ResizeEdge edge, bool* prevent) override;
  void OnResize() override;
  void OnResized() override;
  void OnWillMove(const gfx::Rect& new_bounds, bool* prevent) override;
  void OnMove() override;
  void OnMoved() override;
  void OnEnterFullScreen() override;
  void OnLeaveFullScreen() override;
  void OnEnterPageFullScreen() override;
  void OnLeavePageFullScreen() override;
  void OnAlwaysOnTopChanged() override;
  void OnAppCommand(const std::string& command_name) override;
  void OnSystemContextMenu(int x, int y, bool* prevent) override;
  void OnWindowMessage(uint32_t message, uintptr_t w, intptr_t l) override;

 private:
  static binding::ScriptWrapperBase* New(binding::CallArguments* args);

  // The members, in binding order (top_level_window_members.cc).
  void SetContentView(View* view);
  void Close();
  bool IsFocused();
  void Show();
  void ShowInactive();
  void Hide();
  bool IsVisible();
  bool IsEnabled();
  void SetEnabled(bool enabled);
  void Maximize();
  void Unmaximize();
  bool IsMaximized();
  void Minimize();
  void Restore();
  bool IsMinimized();
  void SetFullScreen(bool on);
  bool IsFullScreen();
  void SetBounds(binding::CallArguments* args);
  gfx::Rect GetBounds();
  bool IsNormal();
  gfx::Rect GetNormalBounds();
  void SetSize(binding::CallArguments* args);
  v8::Local<v8::Value> GetSize();
  void SetContentBounds(binding::CallArguments* args);
  gfx::Rect GetContentBounds();
  void SetContentSize(binding::CallArguments* args);
  v8::Local<v8::Value> GetContentSize();
  void SetMinimumSize(int32_t width, int32_t height);
  v8::Local<v8::Value> GetMinimumSize();
  void SetMaximumSize(int32_t width, int32_t height);
  v8::Local<v8::Value> GetMaximumSize();
  void SetPopupOffset(binding::CallArguments* args);
  void SetAnchor(binding::ErrorRaiser errors, const std::string& anchor);
  void Unstick();
  void SetResizable(bool on);
  bool IsResizable();
  void SetMovable(bool on);
  bool IsMovable();
  void SetMinimizable(bool on);
  bool IsMinimizable();
  void SetMaximizable(bool on);
  bool IsMaximizable();
  void SetFullScreenable(bool on);
  bool IsFullScreenable();
  void SetClosable(bool on);
  bool IsClosable();
  void SetAlwaysOnTop(binding::CallArguments* args);
  bool IsAlwaysOnTop();
  void Center();
  void SetPosition(binding::CallArguments* args);
  v8::Local<v8::Value> GetPosition();
  void SetTitle(const std::string& title);
  std::string GetTitle();
  void SetAccessibleTitle(const std::string& title);
  std::string GetAccessibleTitle();
  void FlashFrame(bool on);
  void SetSkipTaskbar(bool on);
  void SetSimpleFullScreen(bool on);
  bool IsSimpleFullScreen();
  void SetKiosk(bool on);
  bool IsKiosk();
  bool IsTabletMode();
  std::string GetBackgroundColor();
  void SetHasShadow(bool on);
  bool HasShadow();
  void SetOpacity(double opacity);
  double GetOpacity();
  void SetShape(const std::vector<gfx::Rect>& rects);
  void SetRelatedDocumentPath(const std::string& path);
  std::string GetRelatedDocumentPath();
  void SetDocumentEdited(bool edited);
  bool IsDocumentEdited();
  void SetIgnoreMouseEvents(binding::CallArguments* args);
  void SetContentProtection(bool on);
  void SetFocusable(bool on);
  bool IsFocusable();
  void SetMenu(binding::CallArguments* args);
  void RemoveMenu();
  void SetParentWindow(binding::CallArguments* args);
  std::string GetMediaSourceId();
  v8::Local<v8::Value> GetNativeWindowHandle();
  void SetProgressBar(binding::CallArguments* args);
  void SetOverlayIcon(binding::CallArguments* args);
  void SetVisibleOnAllWorkspaces(binding::CallArguments* args);
  bool IsVisibleOnAllWorkspaces();
  void SetBackgroundMaterial(const std::string& material);
  void SetToolbarEntries(binding::CallArguments* args);
  void SetWindowButtonTheme(const std::string& theme);
  void SetAccessoryViewObject(v8::Local<v8::Object> object);
  void SetAutoHideMenuBar(bool on);
  bool IsMenuBarAutoHide();
  void SetMenuBarVisibility(bool visible);
  bool IsMenuBarVisible();
  void SetAspectRatio(binding::CallArguments* args);
  void OpenPreview(binding::CallArguments* args);
  void ClosePreviewPane();
  v8::Local<v8::Value> GetContentView();
  v8::Local<v8::Value> GetParentWindow();
  std::vector<v8::Local<v8::Object>> GetChildWindows();
  bool IsModal();
  bool SetThumbarButtons(binding::CallArguments* args);
  void SetIcon(v8::Local<v8::Value> icon);
  bool HookWindowMessage(uint32_t message, v8::Local<v8::Function> callback);
  bool IsWindowMessageHooked(uint32_t message);
  void UnhookWindowMessage(uint32_t message);
  void UnhookAllWindowMessages();
  bool SetThumbnailClip(const gfx::Rect& region);
  bool SetThumbnailToolTip(const std::string& text);
  void SetAppDetails(const binding::Dictionary& details);
  void SetTitleBarOverlay(binding::CallArguments* args);
  int32_t GetId();

  // The parent's object when it is alive.
  TopLevelWindow* GetParent() const;
  void RemoveFromParentsChildren();
  void SetIconFromValue(v8::Local<v8::Value> value);

  std::map<uint32_t, scoped_refptr<binding::RefCountedPersistent<v8::Function>>> message_hooks_;
  v8::Global<v8::Object> content_view_;
  v8::Global<v8::Object> menu_;
  v8::Global<v8::Object> parent_;
  binding::KeyWeakMap<int32_t> child_windows_;
  std::unique_ptr<browser::PlatformWindow> window_;
  v8::Global<v8::Object> self_;
  // The images whose icons the native window shows: an image keeps its icons only while it lives.
  v8::Global<v8::Value> icon_image_;
  v8::Global<v8::Value> overlay_image_;
  v8::Global<v8::Value> thumbar_images_;
  v8::Isolate* const isolate_;
  base::WeakPtrFactory<TopLevelWindow> weak_factory_{this};
};

template <typename... Values>
bool TopLevelWindow::Emit(std::string_view name, const Values&... values) {
  return binding::EmitPreventableEvent(isolate_, this, name, values...);
}

}  // namespace api
