// Capturing what a page shows.

#include <cmath>
#include <optional>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback_helpers.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/gfx/multi_scale_image.h"
#include "engine/ui/image.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/promise.h"
#include "src/browser/page/api/web_page.h"
#include "src/common/api/image_converter.h"

namespace api {
namespace {

// Above this display scale a capture is made in device pixels.
constexpr float kCaptureScaleThreshold = 1.0f;

// The scale of the display the page shows on: its window's, else the primary display's.
float DisplayScaleOf(browser::PlatformWindow* window) {
  display::Screen* screen = display::Screen::Get();
  // Without a screen the scale falls back to 1, which does not exceed the threshold, so the
  // capture keeps its logical size.
  if (!screen) return 1.0f;
  const display::Display& display =
      window ? screen->GetDisplayMatching(window->GetBounds()) : screen->GetPrimaryDisplay();
  return display.device_scale_factor();
}

}  // namespace

v8::Local<v8::Promise> WebPage::CapturePage(binding::CallArguments* args) {
  v8::Isolate* isolate = args->isolate();
  binding::Promise<gfx::Image> promise(isolate);
  // The handle is taken now because the promise itself is moved into the copy callback below,
  // while this method still has to return the handle.
  v8::Local<v8::Promise> handle = promise.GetHandle();

  gfx::Rect rect;
  // A first argument that does not convert is treated like a missing one: the empty rectangle
  // later selects the whole view instead of failing the call.
  if (args->Length() > 0 && !binding::ConvertFromScript(isolate, args->Argument(0), &rect)) rect = gfx::Rect();
  bool stay_hidden = false;
  bool stay_awake = false;
  // Options are read only when exactly two arguments are given. Otherwise both flags stay false.
  if (args->Length() == 2) {
    binding::Dictionary options;
    if (binding::ConvertFromScript(isolate, args->Argument(1), &options)) {
      options.Get(kCaptureStayHiddenOption, &stay_hidden);
      options.Get(kCaptureStayAwakeOption, &stay_awake);
    }
  }

  // The widget's view has the bounds of the page's view (web_page_offscreen.cc).
  content::RenderWidgetHostView* view = web_contents() ? web_contents()->GetRenderWidgetHostView() : nullptr;
  // With nothing to copy, the promise resolves with an empty image rather than rejecting, so
  // callers must check the image.
  if (!view || view->GetViewBounds().IsEmpty()) {
    promise.Resolve(gfx::Image());
    return handle;
  }
  // The page counts as captured until the picture is handed over.
  base::ScopedClosureRunner capturer =
      web_contents()->IncrementCapturerCount(rect.size(), stay_hidden, stay_awake, /*is_activity=*/true);
  const gfx::Size capture_size = rect.IsEmpty() ? view->GetViewBounds().size() : rect.size();
  const float scale = DisplayScaleOf(owner_window());
  // Rounding up keeps a fractional size from losing its last pixel: 101 x 50 at scale 1.5 gives
  // 151.5 x 75, so 152 x 75. At scale 1 or below, the output is the capture size itself.
  const gfx::Size output_size = scale > kCaptureScaleThreshold
                                    ? gfx::Size(static_cast<int>(std::ceil(capture_size.width() * scale)),
                                                static_cast<int>(std::ceil(capture_size.height() * scale)))
                                    : capture_size;
  const gfx::Rect source(rect.origin(), capture_size);
  // The source stays in unscaled view coordinates, and only the output size carries the scale. The
  // callback owns the promise and the capturer, so the page stays counted as captured while the
  // copy is pending.
  web_contents()->CopyFromSurface(
      source, output_size,
      base::BindOnce(
          [](binding::Promise<gfx::Image> promise, float scale, base::ScopedClosureRunner capturer,
             std::optional<gfx::Bitmap> bitmap) {
            if (!bitmap) {
              promise.Resolve(gfx::Image());
              return;
            }
            gfx::MultiScaleImage image;
            // The scale recorded here must follow the same threshold test as the output size. At
            // 0.75 the bitmap was not scaled, so it is marked 1.
            image.AddRepresentation(gfx::ImageRep(std::move(*bitmap), scale > kCaptureScaleThreshold ? scale : 1.0f));
            promise.Resolve(gfx::Image(image));
            // Released once the promise has its image.
            capturer.RunAndReset();
          },
          std::move(promise), scale, std::move(capturer)));
  return handle;
}

bool WebPage::QueryPageState() { return web_contents() && web_contents()->IsBeingCaptured(); }

}  // namespace api
