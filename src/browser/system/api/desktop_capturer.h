#pragma once

// The desktop-capturer module: lists the screens and windows that can be captured, each with a name, the
// engine's media id in text form, a thumbnail, the display it shows (screens) and, when asked, the window's
// icon. One capturer object per request: the script side (lib/browser/api/desktop_capturer.js) creates one,
// starts it with the kinds it wants, and hears the result through one of two methods it defines on the object:
// kSourcesReadyMethod with the sources, or kSourcesFailedMethod with kCaptureFailedMessage. The engine's
// desktop-media lists (engine/content/browser/desktop_media_list.h) do the listing and drawing.
//
// A started capturer keeps its own script object alive until it has reported; a start that can never report
// (no kind asked for) fails at once; one still running when the isolate goes lets go then. Main thread only.

#include <v8.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/desktop_media_list.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/gin/wrappable.h"
#include "engine/ui/gfx/size.h"

namespace api {

// Exports.
inline constexpr char kCreateDesktopCapturerExport[] = "createDesktopCapturer";
inline constexpr char kSystemPickerAvailableExport[] = "isDisplayMediaSystemPickerAvailable";
// The capturer's member, and the two methods its script side defines.
inline constexpr char kStartCaptureMethod[] = "startHandling";
inline constexpr char kSourcesReadyMethod[] = "_onSourcesReady";
inline constexpr char kSourcesFailedMethod[] = "_onSourcesFailed";
inline constexpr char kCaptureFailedMessage[] = "Capture sources failed";

// Keys of a source object, in the order they are set.
inline constexpr char kSourceNameKey[] = "name";
inline constexpr char kSourceIdKey[] = "id";
inline constexpr char kSourceThumbnailKey[] = "thumbnail";
inline constexpr char kSourceDisplayIdKey[] = "display_id";
inline constexpr char kSourceAppIconKey[] = "appIcon";

class DesktopCapturer : public gin::Wrappable<DesktopCapturer>, private gin::PerIsolateData::DisposeObserver {
 public:
  struct Source {
    content::DesktopMediaSource media;
    // Empty, or the decimal id of the display a screen shows.
    std::string display_id;
    bool fetch_icon = false;
  };

  static gin::WrapperInfo kWrapperInfo;

  // A new capturer and its script object (empty when the wrapper cannot be made).
  static v8::Local<v8::Value> Create(v8::Isolate* isolate);

  DesktopCapturer(const DesktopCapturer&) = delete;
  DesktopCapturer& operator=(const DesktopCapturer&) = delete;

  void Start(bool capture_windows, bool capture_screens, const gfx::Size& thumbnail_size, bool fetch_window_icons);

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return "DesktopCapturer"; }

 private:
  explicit DesktopCapturer(v8::Isolate* isolate);
  ~DesktopCapturer() override;

  void OnListUpdated(content::DesktopMediaList* list);
  // False when the device names could not be had.
  bool AttachDisplayIds(std::vector<Source>* screens);
  void ReportSources();
  void ReportFailure();
  // After a report: the lists go and the object no longer keeps itself alive.
  void Finish();

  // gin::PerIsolateData::DisposeObserver: a capture still running when the isolate goes ends unreported.
  void OnIsolateWillBeDisposed() override { Finish(); }
  void OnIsolateDisposed() override {}

  v8::Isolate* const isolate_;
  v8::Global<v8::Object> pin_;
  std::unique_ptr<content::DesktopMediaList> window_list_;
  std::unique_ptr<content::DesktopMediaList> screen_list_;
  std::vector<Source> sources_;
  bool windows_pending_ = false;
  bool screens_pending_ = false;
  bool fetch_window_icons_ = false;
  bool alternative_screen_capturer_ = false;
  base::WeakPtrFactory<DesktopCapturer> weak_factory_{this};
};

void InitializeDesktopCapturerModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                     v8::Local<v8::Context> context, void* priv);

}  // namespace api
