#pragma once

// The main process's application object: whether the application has finished launching (is ready), is
// quitting, exiting with a code or has shut down, and the closure that ends the engine's main loop. The
// process's root object (BrowserProcessObject) owns the one instance and hands it the open-window list; the
// main parts hand it their exit-code slot and call its start-up notifications; the app module binds its
// operations for scripts and turns its notifications into script events.
//
// A quit is negotiated: the before-quit observers may veto it before any window is asked to close, each
// window may refuse to close, and the will-quit observers may veto it again once every window has gone; only
// then does the application shut down and post the main loop's quit closure. Exiting with a code skips both
// vetoes and closes the windows without asking them.
//
// Main thread only.

#include <v8.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/observer_list.h"
#include "engine/base/values/values.h"
#include "engine/gin/per_isolate_data.h"
#include "src/browser/app/browser_application_observer.h"
#include "src/browser/exit_code_slot.h"
#include "src/browser/system/taskbar_overlay_icons.h"
#include "src/browser/window/open_window_list_observer.h"

namespace binding {
class CallArguments;
template <typename T>
class Promise;
}  // namespace binding

namespace api {
struct LoginStartupSettings;
struct UserTask;
}  // namespace api

namespace browser {

class OpenWindowList;

// Thrown by the module functions that need a ready application (the frame handles' lookups among them).
inline constexpr char kApplicationNotReadyMessage[] = "The application is not ready yet";

class BrowserApplication : public OpenWindowListObserver, private gin::PerIsolateData::DisposeObserver {
 public:
  // `window_list` outlives the application object.
  explicit BrowserApplication(OpenWindowList* window_list);
  BrowserApplication(const BrowserApplication&) = delete;
  BrowserApplication& operator=(const BrowserApplication&) = delete;
  ~BrowserApplication() override;

  // The live application object; null while there is none.
  static BrowserApplication* Get();

  // Starts the negotiated quit; does nothing while one is in progress.
  void Quit();
  // Exits with the next script argument as the code when it is a number, else 0.
  void Exit(binding::CallArguments* args);
  // Exits with `code`: when the exit-code slot does not take it (the main loop is not set up, or there is no
  // slot) the process ends at once with it; otherwise every window is closed without asking and the
  // application shuts down.
  void Exit(int code);

  // Focuses the earliest created visible window, if any.
  void FocusFirstWindow();

  // The name and version set by the application, else the platform's defaults. Setting an empty text brings
  // the default back.
  std::string GetName() const;
  void SetName(const std::string& name);
  std::string GetVersion() const;
  void SetVersion(const std::string& version);

  // The start-up notifications, in the order the main parts call them.
  void NotifyBeforeCreateThreads();
  void NotifyWillFinishLaunching();
  // The application becomes ready: the user-data directory exists, the ready promise resolves, then the
  // observers hear of it.
  void DidFinishLaunching(base::Value::Dict launch_info);
  void NotifyBeforeMainLoopRun();
  // Runs once the application has shut down; posted at once when it already has.
  void SetMainLoopQuitClosure(base::OnceClosure quit_closure);

  void NotifyAccessibilitySupportChanged();

  // The promise that resolves when the application is ready: the same promise on every call, created on
  // `isolate` by the first one. It is released when that isolate is about to be disposed, when the isolate
  // has the helper library's per-isolate data; otherwise the application object must go before the isolate.
  v8::Local<v8::Promise> WhenReady(v8::Isolate* isolate);

  int GetBadgeCount() const { return badge_count_; }
  // The application's badge: a count (0 removes the badge), or none for a badge without a number, which
  // counts as 0. Drawn at once over the taskbar button of every open window (a window opened later shows it
  // from the next call on). Always true.
  bool SetBadgeCount(std::optional<int> count);

  // The Windows integration (browser_application_win.cc). The protocol members take the scheme, then
  // optionally the executable (text) and its arguments (a list of texts).
  bool IsDefaultProtocolClient(const std::string& scheme, binding::CallArguments* args);
  bool SetAsDefaultProtocolClient(const std::string& scheme, binding::CallArguments* args);
  bool RemoveAsDefaultProtocolClient(const std::string& scheme, binding::CallArguments* args);
  // Launch at login, in the Run key and its start-up approval key.
  v8::Local<v8::Value> GetLoginItemSettings(v8::Isolate* isolate, const api::LoginStartupSettings& options);
  void SetLoginItemSettings(const api::LoginStartupSettings& settings);
  // The application's taskbar identity: the one set, else the application's name.
  std::u16string GetAppUserModelId() const;
  void SetAppUserModelId(const std::u16string& id);
  // The shell's recent documents of the taskbar identity; a path the shell cannot take is ignored.
  void AddRecentDocument(const base::FilePath& path);
  void ClearRecentDocuments();
  // The emoji panel opens with Windows+period, from Windows 10 version 1803 (version value 12) on.
  bool IsEmojiPanelSupported();
  void ShowEmojiPanel();
  // The about panel: the executable's name and version, then the options scripts gave (which win), as a
  // message box of the runtime's information type.
  void SetAboutPanelOptions(base::Value::Dict options) { about_panel_options_ = std::move(options); }
  void ShowAboutPanel();
  // The jump list's task category; false when the list cannot be edited or the commit fails.
  bool SetUserTasks(const std::vector<api::UserTask>& tasks);

  // Adding an observer that is present already does nothing.
  void AddObserver(BrowserApplicationObserver* observer);
  void RemoveObserver(BrowserApplicationObserver* observer);

  bool IsReady() const { return ready_; }
  bool IsShutdown() const { return shutdown_; }

  // Exit hands its code to `slot`, which outlives the application object or is replaced before it goes; null
  // for none.
  void SetExitCodeSlot(ExitCodeSlot* slot) { exit_code_slot_ = slot; }
  // The slot's code; 0 without a slot.
  int GetExitCode() const { return exit_code_slot_ ? exit_code_slot_->GetExitCode() : 0; }

 private:
  // True when no observer prevented the quit.
  bool NotifyBeforeQuit();
  // Asks the will-quit observers, then shuts down unless one of them prevented it.
  void NotifyAndShutdown();
  // Runs once: tells the observers and hands the quit closure to the main loop.
  void Shutdown();

  // OpenWindowListObserver:
  void OnWindowCloseCancelled(PlatformWindow* window) override;
  void OnAllWindowsClosed() override;

  // gin::PerIsolateData::DisposeObserver:
  void OnIsolateWillBeDisposed() override;
  void OnIsolateDisposed() override {}

  OpenWindowList* const window_list_;
  bool quitting_ = false;
  base::ObserverList<BrowserApplicationObserver> observers_;
  bool exiting_ = false;
  bool ready_ = false;
  bool shutdown_ = false;
  base::OnceClosure quit_closure_;
  int badge_count_ = 0;
  TaskbarOverlayIcons taskbar_overlay_icons_;
  base::Value::Dict about_panel_options_;
  std::unique_ptr<binding::Promise<void>> ready_promise_;
  // The data of the ready promise's isolate while it watches that isolate's end.
  gin::PerIsolateData* ready_promise_isolate_data_ = nullptr;
  ExitCodeSlot* exit_code_slot_ = nullptr;
};

}  // namespace browser
