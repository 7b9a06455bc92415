// How a page shows outside windows: the bounds its engine widget takes from the page's view, the painting of
// offscreen pages and the frames of a frame subscription.

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/render_widget_host.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "engine/ui/gfx/multi_scale_image.h"
#include "engine/ui/image.h"
#include "src/binding/call_arguments.h"
#include "src/binding/closure_converter.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/locker.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/frame_capture_subscriber.h"
#include "src/browser/page/offscreen_contents_view.h"
#include "src/common/api/image_converter.h"

namespace api {
namespace {

gfx::Image ImageOf(const gfx::Bitmap& bitmap) {
  gfx::MultiScaleImage image;
  image.AddRepresentation(gfx::ImageRep(bitmap, 1.0f));
  return gfx::Image(image);
}

}  // namespace

browser::OffscreenContentsView* WebPage::offscreen_contents_view() const {
  return web_contents() ? offscreen_view_ : nullptr;
}

void WebPage::OnViewBoundsChanged(views::View* /*observed_view*/) { ApplyViewBoundsToWidget(); }

void WebPage::ApplyViewBoundsToWidget() {
  content::RenderWidgetHostView* view = web_contents() ? web_contents()->GetRenderWidgetHostView() : nullptr;
  if (!view) return;
  // A page no window shows keeps its widget's own size (an offscreen view's default).
  if (page_view_ && !page_view_->bounds().IsEmpty()) view->SetBounds(page_view_->bounds());
  // The renderer lays the page out for that size.
  if (content::RenderWidgetHost* widget = view->GetRenderWidgetHost()) widget->SynchronizeVisualProperties();
}

void WebPage::StartPainting() {
  if (browser::OffscreenContentsView* view = offscreen_contents_view()) view->SetPainting(true);
}

void WebPage::StopPainting() {
  if (browser::OffscreenContentsView* view = offscreen_contents_view()) view->SetPainting(false);
}

bool WebPage::IsPainting() {
  browser::OffscreenContentsView* view = offscreen_contents_view();
  return view && view->IsPainting();
}

void WebPage::SetFrameRate(int32_t frame_rate) {
  if (browser::OffscreenContentsView* view = offscreen_contents_view()) view->SetFrameRate(frame_rate);
}

int32_t WebPage::GetFrameRate() {
  browser::OffscreenContentsView* view = offscreen_contents_view();
  return view ? view->GetFrameRate() : 0;
}

void WebPage::Invalidate() {
  browser::OffscreenContentsView* view = offscreen_contents_view();
  browser::OffscreenView* widget_view = view ? view->GetOffscreenView() : nullptr;
  // Windows here draw nothing of their own, so a page shown in one has nothing to repaint.
  if (widget_view) widget_view->OnPaint(gfx::Rect(widget_view->GetViewBounds().size()));
}

void WebPage::EmitPaint(const gfx::Rect& damage, const gfx::Bitmap& bitmap) {
  Emit(kPaintEvent, damage, ImageOf(bitmap));
}

void WebPage::BeginFrameSubscription(binding::CallArguments* args) {
  bool only_dirty = false;
  if (args->Length() > 1 && !args->GetNext(&only_dirty)) {
    args->ThrowError();
    return;
  }
  base::RepeatingCallback<void(gfx::Image, gfx::Rect)> callback;
  if (!args->GetNext(&callback)) {
    args->ThrowError();
    return;
  }
  if (!web_contents()) return;
  // The old subscriber goes first: one subscription at a time.
  frame_subscriber_.reset();
  frame_subscriber_ = std::make_unique<browser::FrameCaptureSubscriber>(
      web_contents(),
      base::BindRepeating(
          [](v8::Isolate* isolate, const base::RepeatingCallback<void(gfx::Image, gfx::Rect)>& callback,
             const gfx::Bitmap& frame, const gfx::Rect& damage) {
            binding::Locker locker(isolate);
            callback.Run(ImageOf(frame), damage);
          },
          isolate_, std::move(callback)),
      only_dirty);
}

void WebPage::EndFrameSubscription() { frame_subscriber_.reset(); }

}  // namespace api
