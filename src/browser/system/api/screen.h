#pragma once

// The screen module: the machine's displays for the main script, straight from the process's display service
// (display::Screen), which it never copies: where the cursor is, the primary display, every display, the
// display nearest to a point or best matching a rectangle, and the conversions between physical pixels and
// DIPs. Each screen object is one of the service's observers and turns its notifications into three events
// (display added, display removed, metrics changed with the names of what changed).
//
// The module exports one creation function, which works only once the application is ready; each call makes
// a further object with its own registration (the public module's `screen` is the first one made).
//
// Main thread only. An event is never emitted from inside the service's notification: each one is posted as a
// non-nestable task carrying a copy of the display as the notification reported it, bound to a weak pointer,
// so a task whose object has gone does nothing.

#include <v8.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ui/display/display.h"
#include "engine/ui/display/display_observer.h"
#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect.h"
#include "engine/win/win_types.h"
#include "src/binding/error_raiser.h"

namespace display {
class Screen;
}

namespace api {

inline constexpr char kCreateScreenExportName[] = "createScreen";
inline constexpr char kScreenTypeName[] = "Screen";
inline constexpr char kDisplayAddedEvent[] = "display-added";
inline constexpr char kDisplayRemovedEvent[] = "display-removed";
inline constexpr char kDisplayMetricsChangedEvent[] = "display-metrics-changed";
inline constexpr char kScreenNotReadyError[] = "The screen module cannot be used before the app becomes ready.";
inline constexpr char kNoDisplayServiceError[] = "There is no display service here";

void InitializeScreenModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module, v8::Local<v8::Context> context,
                            void* priv);

// The names of the metrics a change's bits say changed, in the order of the bits (bounds, work area, scale,
// rotation): each the key of the same property in the display's dictionary. Other bits name nothing.
std::vector<std::string> ChangedMetricNames(uint32_t changed_metrics);

// A rectangle conversion's window argument: the native handle of a live base or browser window, whose display
// the conversion is made for, or null for none (the rectangle's own display). Nothing else converts.
struct ConversionWindow {
  win::HWND native_handle = nullptr;
};

class Screen : public gin::Wrappable<Screen>, public display::DisplayObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // Export 1: a new object with its wrapper; null (with the error thrown) before the application is ready or
  // without a display service.
  static v8::Local<v8::Value> Create(v8::Isolate* isolate, binding::ErrorRaiser errors);

  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The members that ask the service; the conversions are free functions of the module (screen.cc).
  gfx::Point GetCursorScreenPoint() const;
  display::Display GetPrimaryDisplay() const;
  v8::Local<v8::Value> GetAllDisplays(v8::Isolate* isolate) const;
  display::Display GetDisplayNearestPoint(const gfx::Point& point) const;
  display::Display GetDisplayMatching(const gfx::Rect& rect) const;

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kScreenTypeName; }

  // display::DisplayObserver:
  void OnDisplayAdded(const display::Display& new_display) override;
  void OnDisplaysRemoved(const std::vector<display::Display>& removed_displays) override;
  void OnDisplayMetricsChanged(const display::Display& display, uint32_t changed_metrics) override;

 private:
  Screen(v8::Isolate* isolate, display::Screen* screen);
  ~Screen() override;

  // The bodies of the posted tasks.
  void EmitDisplayEvent(const char* name, const display::Display& display);
  void EmitMetricsEvent(const display::Display& display, const std::vector<std::string>& changed);
  v8::Isolate* const isolate_;
  display::Screen* screen_;

  base::WeakPtrFactory<Screen> weak_factory_{this};
};

}  // namespace api
