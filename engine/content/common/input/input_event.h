#pragma once

// The engine's input events, as pages receive them: a type code, modifier bits and a time stamp, with the
// fields of each kind (mouse, wheel, keyboard) in the kind's record.

#include <cstddef>
#include <cstdint>

#include "engine/base/time.h"
#include "engine/ui/events/event_constants.h"
#include "engine/ui/events/keycodes/dom_us_layout.h"

namespace content {

struct InputEvent {
  // Codes -1 (no type) to 41.
  enum Type : int32_t {
    kUndefined = -1,
    kMouseDown = 0,
    kMouseUp,
    kMouseMove,
    kMouseEnter,
    kMouseLeave,
    kContextMenu,
    kMouseWheel,
    kRawKeyDown,
    kKeyDown,
    kKeyUp,
    kChar,
    kGestureScrollBegin,
    kGestureScrollEnd,
    kGestureScrollUpdate,
    kGestureFlingStart,
    kGestureFlingCancel,
    kGesturePinchBegin,
    kGesturePinchEnd,
    kGesturePinchUpdate,
    kGestureBegin,
    kGestureTapDown,
    kGestureShowPress,
    kGestureTap,
    kGestureTapCancel,
    kGestureShortPress,
    kGestureLongPress,
    kGestureLongTap,
    kGestureTwoFingerTap,
    kGestureTapUnconfirmed,
    kGestureDoubleTap,
    kGestureEnd,
    kTouchStart,
    kTouchMove,
    kTouchEnd,
    kTouchCancel,
    kTouchScrollStarted,
    kPointerDown,
    kPointerUp,
    kPointerMove,
    kPointerRawUpdate,
    kPointerCancel,
    kPointerCausedUaAction,
    kTypeLast = kPointerCausedUaAction,
  };

  enum Modifiers : int32_t {
    kShiftKey = 1 << 0,
    kControlKey = 1 << 1,
    kAltKey = 1 << 2,
    kMetaKey = 1 << 3,
    kIsKeyPad = 1 << 4,
    kIsAutoRepeat = 1 << 5,
    kLeftButtonDown = 1 << 6,
    kMiddleButtonDown = 1 << 7,
    kRightButtonDown = 1 << 8,
    kCapsLockOn = 1 << 9,
    kNumLockOn = 1 << 10,
    kIsLeft = 1 << 11,
    kIsRight = 1 << 12,
    kIsComposing = 1 << 14,
  };

  static constexpr bool IsKeyboardEventType(int32_t type) { return type >= kRawKeyDown && type <= kChar; }

  int32_t type = kUndefined;
  int32_t modifiers = 0;
  base::TimeTicks time_stamp;

  // The toolkit's keyboard event flags (ui::EventFlags) of the modifier bits.
  static int32_t KeyboardFlagsOf(int32_t modifiers) {
    int32_t flags = ui::EF_NONE;
    if (modifiers & kShiftKey) flags |= ui::EF_SHIFT_DOWN;
    if (modifiers & kControlKey) flags |= ui::EF_CONTROL_DOWN;
    if (modifiers & kAltKey) flags |= ui::EF_ALT_DOWN;
    if (modifiers & kMetaKey) flags |= ui::EF_COMMAND_DOWN;
    return flags;
  }
};

struct MouseEvent : InputEvent {
  enum class Button : int32_t { kLeft = 0, kMiddle = 1, kRight = 2 };

  float x = 0;  // within the page's widget
  float y = 0;
  Button button = Button::kLeft;
  float screen_x = 0;
  float screen_y = 0;
  int32_t movement_x = 0;
  int32_t movement_y = 0;
  int32_t click_count = 0;
};

struct MouseWheelEvent : MouseEvent {
  enum DeltaUnits : int32_t { kPrecisePixel = 0, kPixel = 1, kPage = 3 };

  float delta_x = 0;
  float delta_y = 0;
  float wheel_ticks_x = 0;
  float wheel_ticks_y = 0;
  float acceleration_ratio_x = 1;
  float acceleration_ratio_y = 1;
  int32_t delta_units = kPixel;
  // Where the event stands in a scroll gesture (bits: 1 began, 2 stationary, 4 changed, 8 ended), and in the
  // momentum that follows it.
  enum Phase : int32_t { kPhaseNone = 0, kPhaseBegan = 1, kPhaseStationary = 2, kPhaseChanged = 4, kPhaseEnded = 8 };
  int32_t phase = kPhaseNone;
  int32_t momentum_phase = kPhaseNone;
  // The gesture's last event, sent to close it.
  bool ends_gesture = false;
};

struct KeyboardEvent : InputEvent {
  // UTF-16 units of the typed text, the last one always 0.
  static constexpr size_t kTextLengthCap = 4;

  int32_t windows_key_code = 0;
  ui::DomCode dom_code = ui::DomCode::kNone;
  ui::DomKey dom_key;
  char16_t text[kTextLengthCap] = {};
  char16_t unmodified_text[kTextLengthCap] = {};
};

// A keyboard event as the main process gets it back from a page.
struct NativeKeyboardEvent : KeyboardEvent {
  // The event may be dropped when the page does not handle it.
  bool skip_if_unhandled = false;
};

}  // namespace content
