// The page's frames as their handles: the engine's notices about the frames of the page keep each frame's
// handle on its frame, and the handles go with the frames' nodes and with the page. A frame the renderer made
// is also announced to scripts.

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "src/binding/dictionary.h"
#include "src/binding/lazy_frame_property.h"
#include "src/browser/page/api/frame_converters.h"
#include "src/browser/page/api/frame_handle.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_event_names.h"
#include "src/browser/page/page_preferences.h"

namespace api {

v8::Local<v8::Value> WebPage::GetMainFrame(v8::Isolate* isolate) {
  if (!web_contents()) return v8::Null(isolate);
  return binding::ConvertToScript(isolate, web_contents()->GetPrimaryMainFrame());
}

void WebPage::RenderFrameCreated(content::RenderFrameHost* frame) {
  // The widget of the new renderer takes the page's colour.
  if (web_contents()->GetRenderWidgetHostView()) {
    if (browser::PagePreferences* preferences = browser::PagePreferences::FromWebContents(web_contents())) {
      SetBackgroundColor(preferences->background_color());
    }
  }
  // A handle made before its frame's renderer was there hands the renderer its end now.
  if (FrameHandle* handle = FrameHandle::FromRenderFrameHost(frame)) handle->GetRendererApi();
  if (!frame->IsRenderFrameLive() || !frame->IsActive()) return;
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return;
  binding::Dictionary details = binding::Dictionary::CreateEmpty(isolate_);
  binding::SetLazyFrameProperty(details, page_events::kFrameCreatedFrameKey,
                                {frame->GetProcess()->GetID(), frame->GetRoutingID()}, v8::None);
  Emit(page_events::kFrameCreated, details.GetHandle());
}

void WebPage::RenderFrameDeleted(content::RenderFrameHost* frame) {
  FrameHandle* handle = FrameHandle::FromRenderFrameHost(frame);
  // A handle that already follows a newer frame of its node stays as it is.
  if (handle && handle->IsCurrentFrame(frame)) handle->MarkRenderFrameDisposed();
}

void WebPage::RenderFrameHostChanged(content::RenderFrameHost* /*old_host*/, content::RenderFrameHost* new_host) {
  if (FrameHandle* handle = FrameHandle::FromRenderFrameHost(new_host)) handle->UpdateRenderFrameHost(new_host);
  // A new main-frame host comes with a new renderer's widget, whose view starts where the page's view is.
  if (!new_host->GetParent()) ApplyViewBoundsToWidget();
}

void WebPage::FrameDeleted(int frame_tree_node_id) {
  if (FrameHandle* handle = FrameHandle::FromFrameTreeNodeId(frame_tree_node_id)) handle->Destroyed();
}

void WebPage::DestroyFrameHandles() {
  if (!web_contents()) return;
  web_contents()->ForEachRenderFrameHost(base::BindRepeating([](content::RenderFrameHost* frame) {
    if (FrameHandle* handle = FrameHandle::FromRenderFrameHost(frame)) handle->Destroyed();
  }));
}

}  // namespace api
