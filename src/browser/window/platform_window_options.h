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

// Reads in the options' current context.
PlatformWindow::ConstructionOptions ReadConstructionOptions(binding::Dictionary& options, bool has_parent);

}  // namespace browser
