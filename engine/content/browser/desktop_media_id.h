#pragma once

// The engine's identifier of a capturable desktop source (a screen or a window) and its text form,
// "<kind>:<id>:<window id>" with kind "screen" or "window": for example "window:65552:0". The text form is
// what scripts see and hand back; Parse reads exactly that form. A page is a source too (for the streams
// registry, desktop_streams_registry.h); its text form is never parsed.

#include <cstdint>
#include <optional>
#include <string>

namespace content {

struct DesktopMediaID {
  enum class Type { kNone, kScreen, kWindow, kWebContents };

  // A page as the source: the renderer and routing id of its main frame.
  struct WebContentsId {
    int render_process_id = 0;
    int main_render_frame_id = 0;
    friend bool operator==(const WebContentsId&, const WebContentsId&) = default;
  };

  static constexpr int64_t kNullId = 0;

  Type type = Type::kNone;
  // A screen's display id, or a window's native handle value.
  int64_t id = kNullId;
  // The engine's own window id (for windows it shows itself); 0 otherwise.
  int64_t window_id = kNullId;
  // kWebContents only.
  WebContentsId web_contents_id;

  bool is_null() const { return type == Type::kNone; }
  // "screen:<id>:<window id>", "window:<id>:<window id>", "web-contents:<process id>:<frame id>".
  std::string ToString() const;
  static std::optional<DesktopMediaID> Parse(const std::string& text);

  friend bool operator==(const DesktopMediaID&, const DesktopMediaID&) = default;
};

}  // namespace content
