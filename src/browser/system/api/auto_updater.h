#pragma once

// The auto-updater module: one event emitter, `autoUpdater`, reporting an application update's progress
// (checking, available, not available, downloaded with an install function, errors) and offering the check,
// the feed URL's getter and setter, and quitAndInstall: the before-quit event, every window asked to close,
// and once the last has gone the platform updater's install step (auto_update_platform.h). The object is the
// platform updater's delegate. Main thread only.

#include <v8.h>

#include <string>

#include "engine/base/time.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "src/browser/system/api/auto_update_platform.h"
#include "src/browser/window/open_window_list_observer.h"

namespace browser {
class OpenWindowList;
}

namespace api {

inline constexpr char kAutoUpdaterExport[] = "autoUpdater";
// The hooks through which the script side, as the platform updater, reports (its own use only).
inline constexpr char kAutoUpdatePlatformExport[] = "platform";

// Members.
inline constexpr char kCheckForUpdatesMember[] = "checkForUpdates";
inline constexpr char kGetFeedUrlMember[] = "getFeedURL";
inline constexpr char kSetFeedUrlMember[] = "setFeedURL";
inline constexpr char kQuitAndInstallMember[] = "quitAndInstall";

// Events.
inline constexpr char kCheckingForUpdateEvent[] = "checking-for-update";
inline constexpr char kUpdateAvailableEvent[] = "update-available";
inline constexpr char kUpdateNotAvailableEvent[] = "update-not-available";
inline constexpr char kUpdateDownloadedEvent[] = "update-downloaded";
inline constexpr char kBeforeQuitForUpdateEvent[] = "before-quit-for-update";
inline constexpr char kErrorEvent[] = "error";
inline constexpr char kErrorMessageEvent[] = "error-message";
// Properties of a coded error.
inline constexpr char kErrorCodeKey[] = "code";
inline constexpr char kErrorDomainKey[] = "domain";

class AutoUpdater : public gin::Wrappable<AutoUpdater>,
                    public AutoUpdateDelegate,
                    public browser::OpenWindowListObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // A new updater in `window_list` (which must outlive it), the delegate from now on; its script object.
  static v8::Local<v8::Value> Create(v8::Isolate* isolate, browser::OpenWindowList* window_list);

  AutoUpdater(const AutoUpdater&) = delete;
  AutoUpdater& operator=(const AutoUpdater&) = delete;

  void CloseWindowsAndInstall();

  // AutoUpdateDelegate:
  void OnError(const std::string& message) override;
  void OnErrorWithCode(const std::string& message, int32_t code, const std::string& domain) override;
  void OnCheckingForUpdate() override;
  void OnUpdateAvailable() override;
  void OnUpdateNotAvailable() override;
  void OnUpdateDownloaded(const std::string& release_notes, const std::string& release_name, base::Time release_date,
                          const std::string& update_url) override;

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return "AutoUpdater"; }

 private:
  AutoUpdater(v8::Isolate* isolate, browser::OpenWindowList* window_list);
  ~AutoUpdater() override;

  // browser::OpenWindowListObserver:
  void OnAllWindowsClosed() override;

  void EmitPlain(const char* name);

  v8::Isolate* const isolate_;
  browser::OpenWindowList* const window_list_;
  bool observing_windows_ = false;
};

void InitializeAutoUpdaterModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context, void* priv);

}  // namespace api
