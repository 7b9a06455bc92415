#include "src/browser/window/platform_window_options.h"

#include <string>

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

}  // namespace browser
