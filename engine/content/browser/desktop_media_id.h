#pragma once

// The engine's identifier of a capturable desktop source (a screen or a window) and its text form,
// "<kind>:<id>:<window id>" with kind "screen" or "window": for example "window:65552:0". The text form is
// what scripts see and hand back; Parse reads exactly that form.

#include <cstdint>
#include <optional>
#include <string>

namespace content {

struct DesktopMediaID {
  enum class Type { kNone, kScreen, kWindow };

  static constexpr int64_t kNullId = 0;

  Type type = Type::kNone;
  // A screen's display id, or a window's native handle value.
  int64_t id = kNullId;
  // The engine's own window id (for windows it shows itself); 0 otherwise.
  int64_t window_id = kNullId;

  bool is_null() const { return type == Type::kNone; }
  std::string ToString() const;
  static std::optional<DesktopMediaID> Parse(const std::string& text);

  friend bool operator==(const DesktopMediaID&, const DesktopMediaID&) = default;
};

}  // namespace content
