// Capturing what a page shows.

#include <optional>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "engine/ui/gfx/multi_scale_image.h"
#include "engine/ui/image.h"
#include "engine/ui/views/view.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/promise.h"
#include "src/browser/api/web_page.h"
#include "src/common/api/image_converter.h"

namespace api {

// Answers with a promise for an image of the page, or of the part that the first argument names.
// When there is nothing to capture or the copy fails, the promise resolves with an empty image
// instead of rejecting, so callers must test the image.
v8::Local<v8::Promise> WebPage::CapturePage(binding::CallArguments* args) {
  v8::Isolate* isolate = args->isolate();
  binding::Promise<gfx::Image> promise(isolate);
  // Taken now because the promise itself is moved into the copy callback below.
  v8::Local<v8::Promise> handle = promise.GetHandle();

  gfx::Rect rect;
  // A first argument that is no rectangle counts as none, and so asks for the whole view.
  if (args->Length() > 0 && !binding::ConvertFromScript(isolate, args->Argument(0), &rect)) rect = gfx::Rect();
  if (args->Length() == 2) {
    // The two capture flags concern the engine's capture bookkeeping, which the stand-in does not keep.
    binding::Dictionary options;
    binding::ConvertFromScript(isolate, args->Argument(1), &options);
  }

  // The page's size is its view's in the window that shows it; a page that no window shows has its widget's.
  content::RenderWidgetHostView* view = web_contents() ? web_contents()->GetRenderWidgetHostView() : nullptr;
  const gfx::Size view_size = !view                                           ? gfx::Size()
                              : page_view_ && !page_view_->bounds().IsEmpty() ? page_view_->bounds().size()
                                                                              : view->GetViewBounds().size();
  if (view_size.IsEmpty()) {
    promise.Resolve(gfx::Image());
    return handle;
  }
  // An empty rectangle keeps its origin and takes the view's size: with a view of 800x600, no
  // argument gives (0,0) 800x600, and a rectangle of 200x100 at (10,20) is used as it is. The
  // output size equals the source size, so the copy asks for no scaling. The contents exist here,
  // since without them the size was empty and the method has returned.
  const gfx::Rect source(rect.origin(), rect.IsEmpty() ? view_size : rect.size());
  web_contents()->CopyFromSurface(source, source.size(),
                                  base::BindOnce(
                                      [](binding::Promise<gfx::Image> promise, std::optional<gfx::Bitmap> bitmap) {
                                        if (!bitmap) {
                                          promise.Resolve(gfx::Image());
                                          return;
                                        }
                                        // One representation at scale 1, so a 200x100 bitmap
                                        // becomes an image of 200x100 units.
                                        gfx::MultiScaleImage image;
                                        image.AddRepresentation(gfx::ImageRep(std::move(*bitmap), 1.0f));
                                        promise.Resolve(gfx::Image(image));
                                      },
                                      std::move(promise)));
  return handle;
}

}  // namespace api
