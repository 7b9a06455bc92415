#pragma once

// The construction options every native window reads from the options object of its script constructor, and
// their keys. Each is read only when it is the object's own property; an absent option, or one of the wrong
// type, leaves its default.
//
//   frame                boolean, default true          false: a frameless window
//   transparent          boolean, default false
//   thickFrame           boolean, default false         kept for the platform window class
//   titleBarStyle        text                           "hidden" selects the alternative style (1); anything
//                                                       else keeps the normal one (0)
//   backgroundMaterial   text, default empty            text D
//   titleBarOverlay      boolean, or an object          an object turns the overlay on; its integer `height`,
//                                                       when present, is the overlay's height
//   modal                boolean, default false         read only for a window with a parent
//
// The general options, which PlatformWindow::InitFromOptions applies in this order once the window exists:
//
//   x, y                 integers                       both present: the position (set twice in a row)
//   center               boolean                        true, without both x and y: centred on its display
//   useContentSize       boolean, default false         the four limits below bound the content, not the window
//   minWidth, minHeight  integers, default the current  negative as 0
//   maxWidth, maxHeight  integers, default the current  0 or less: no limit; stored when either is given or
//                        (no limit where 0)             the current maximum has both dimensions
//   closable             boolean                        flag F
//   movable              boolean                        flag B
//   hasShadow            boolean                        flag L
//   opacity              number                         number A
//   alwaysOnTop          boolean                        true: the floating level
//   fullscreen           boolean, default false         after flag E is set
//   fullscreenable       boolean, default true          flag E, always set
//   resizable            boolean
//   skipTaskbar          boolean                        flag H
//   kiosk                boolean                        true: flag J on
//   backgroundMaterial   text                           text D again
//   backgroundColor      CSS colour text                unparsable: opaque white; absent: transparent for a
//                                                       translucent window, else opaque white
//   title                text, default the app's name
//   show                 boolean, default true

#include "src/binding/dictionary.h"
#include "src/browser/window/platform_window.h"

namespace browser {

inline constexpr char kFrameOption[] = "frame";
inline constexpr char kTransparentOption[] = "transparent";
inline constexpr char kThickFrameOption[] = "thickFrame";
inline constexpr char kTitleBarStyleOption[] = "titleBarStyle";
inline constexpr char kHiddenTitleBarStyle[] = "hidden";
inline constexpr char kBackgroundMaterialOption[] = "backgroundMaterial";
inline constexpr char kTitleBarOverlayOption[] = "titleBarOverlay";
inline constexpr char kTitleBarOverlayHeightOption[] = "height";
inline constexpr char kModalOption[] = "modal";

inline constexpr char kXOption[] = "x";
inline constexpr char kYOption[] = "y";
inline constexpr char kCenterOption[] = "center";
inline constexpr char kUseContentSizeOption[] = "useContentSize";
inline constexpr char kMinWidthOption[] = "minWidth";
inline constexpr char kMinHeightOption[] = "minHeight";
inline constexpr char kMaxWidthOption[] = "maxWidth";
inline constexpr char kMaxHeightOption[] = "maxHeight";
inline constexpr char kClosableOption[] = "closable";
inline constexpr char kMovableOption[] = "movable";
inline constexpr char kHasShadowOption[] = "hasShadow";
inline constexpr char kOpacityOption[] = "opacity";
inline constexpr char kAlwaysOnTopOption[] = "alwaysOnTop";
inline constexpr char kFullscreenOption[] = "fullscreen";
inline constexpr char kFullscreenableOption[] = "fullscreenable";
inline constexpr char kResizableOption[] = "resizable";
inline constexpr char kSkipTaskbarOption[] = "skipTaskbar";
inline constexpr char kKioskOption[] = "kiosk";
inline constexpr char kBackgroundColorOption[] = "backgroundColor";
inline constexpr char kTitleOption[] = "title";
inline constexpr char kShowOption[] = "show";
inline constexpr char kFloatingLevelName[] = "floating";

// Reads in the options' current context.
PlatformWindow::ConstructionOptions ReadConstructionOptions(binding::Dictionary& options, bool has_parent);

}  // namespace browser
