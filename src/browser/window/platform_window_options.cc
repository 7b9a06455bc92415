/*
 * Turns a script options object into window state in two stages. ReadConstructionOptions only
 * collects values into a struct for the constructor, while InitFromOptions works on the existing
 * window and applies the rest through its own setters, so platform overrides take effect. Both
 * rely on Get leaving its target untouched when an option is absent or mistyped: the default is
 * whatever the variable held before.
 */
#include "src/browser/window/platform_window_options.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "src/binding/util/color_util.h"

namespace browser {

PlatformWindow::ConstructionOptions ReadConstructionOptions(binding::Dictionary& options, bool has_parent) {
  PlatformWindow::ConstructionOptions read;
  options.Get(kFrameOption, &read.has_frame);
  options.Get(kTransparentOption, &read.transparent);
  options.Get(kThickFrameOption, &read.third_flag);
  std::string style;
  if (options.Get(kTitleBarStyleOption, &style) && style == kHiddenTitleBarStyle) read.title_bar_style = 1;
  options.Get(kBackgroundMaterialOption, &read.text_d);

  v8::Local<v8::Value> overlay;
  // Fetched as a raw value because two types are accepted: true turns the overlay on with height
  // 0, while {height: 32} turns it on with height 32.
  if (options.Get(kTitleBarOverlayOption, &overlay)) {
    if (overlay->IsBoolean()) {
      read.title_bar_overlay = overlay.As<v8::Boolean>()->Value();
    } else if (overlay->IsObject()) {
      read.title_bar_overlay = true;
      binding::Dictionary overlay_options(options.isolate(), overlay.As<v8::Object>());
      overlay_options.Get(kTitleBarOverlayHeightOption, &read.title_bar_overlay_height);
    }
  }
  if (has_parent) options.Get(kModalOption, &read.modal);
  return read;
}

void PlatformWindow::InitFromOptions(binding::Dictionary& options, const std::string& default_title) {
  int x = 0;
  int y = 0;
  bool center = false;
  // Both must be present: with x alone the test fails, x is dropped and the center option is
  // tried.
  if (options.Get(kXOption, &x) && options.Get(kYOption, &y)) {
    // Twice: the first move may land the window on a display of another scale, which changes its size in DIPs.
    SetPosition(gfx::Point(x, y), false);
    SetPosition(gfx::Point(x, y), false);
  } else if (options.Get(kCenterOption, &center) && center) {
    Center();
  }

  bool use_content_size = false;
  options.Get(kUseContentSizeOption, &use_content_size);
  // Starts from the limits in the form that will be stored again below, so a dimension the options
  // omit keeps its current value.
  SizeConstraints constraints = use_content_size ? GetContentSizeConstraints() : GetSizeConstraints();
  int min_width = constraints.minimum_size.width();
  int min_height = constraints.minimum_size.height();
  options.Get(kMinWidthOption, &min_width);
  options.Get(kMinHeightOption, &min_height);
  constraints.minimum_size = gfx::Size(std::max(min_width, 0), std::max(min_height, 0));

  constexpr int kNoLimit = std::numeric_limits<int>::max();
  const gfx::Size current_maximum = constraints.maximum_size;
  // An unlimited dimension becomes the largest int: maxWidth 800 on a window without a maximum
  // stores 800 by that value.
  int max_width = current_maximum.width() > 0 ? current_maximum.width() : kNoLimit;
  int max_height = current_maximum.height() > 0 ? current_maximum.height() : kNoLimit;
  const bool width_given = options.Get(kMaxWidthOption, &max_width);
  const bool height_given = options.Get(kMaxHeightOption, &max_height);
  if (max_width <= 0) max_width = kNoLimit;
  if (max_height <= 0) max_height = kNoLimit;
  // With neither option given, a maximum limited in one dimension only, such as 800 x 0, stays as
  // it is.
  if (width_given || height_given || (current_maximum.width() != 0 && current_maximum.height() != 0)) {
    constraints.maximum_size = gfx::Size(max_width, max_height);
  }
  if (use_content_size) {
    SetContentSizeConstraints(constraints);
  } else {
    SetSizeConstraints(constraints);
  }

  // Shared by several options below; each use is guarded by its own successful Get, so an earlier
  // value never carries over.
  bool flag = false;
  if (options.Get(kClosableOption, &flag)) SetFlagF(flag);
  if (options.Get(kMovableOption, &flag)) SetFlagB(flag);
  if (options.Get(kHasShadowOption, &flag)) SetFlagL(flag);
  double opacity = 1;
  if (options.Get(kOpacityOption, &opacity)) SetNumberA(opacity);
  if (options.Get(kAlwaysOnTopOption, &flag) && flag) SetAlwaysOnTop(1, kFloatingLevelName, 0);

  bool fullscreen = false;
  bool fullscreenable = true;
  options.Get(kFullscreenOption, &fullscreen);
  options.Get(kFullscreenableOption, &fullscreenable);
  SetFlagE(fullscreenable);
  if (fullscreen) SetFullScreen(true);

  if (options.Get(kResizableOption, &flag)) SetResizable(flag);
  if (options.Get(kSkipTaskbarOption, &flag)) SetFlagH(flag);
  if (options.Get(kKioskOption, &flag) && flag) SetFlagJ(true);
  std::string text_d;
  // Has to come before the background colour, whose default depends on text D through
  // IsTranslucent.
  if (options.Get(kBackgroundMaterialOption, &text_d)) SetTextD(text_d);

  constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
  constexpr uint32_t kFullyTransparent = 0x00000000;
  std::string color;
  if (options.Get(kBackgroundColorOption, &color)) {
    SetBackgroundColor(binding::util::ParseCssColor(color));
  } else {
    SetBackgroundColor(IsTranslucent() ? kFullyTransparent : kOpaqueWhite);
  }

  std::string title = default_title;
  options.Get(kTitleOption, &title);
  SetTitle(title);

  bool show = true;
  options.Get(kShowOption, &show);
  // Runs after the limits, colour and title are set; show: false merely skips this call and hides
  // nothing.
  if (show) Show();
}

}  // namespace browser
