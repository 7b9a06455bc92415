// Embedded web views: the page that embeds one and the frame it attaches to.

#include "src/browser/page/api/web_page.h"
#include "src/browser/page/embedded_view_guest_delegate.h"

namespace api {

void WebPage::AttachToEmbedder(WebPage* embedder, int32_t routing_id) {
  attached_ = true;
  // A web view made without an embedder takes the page it is attached to.
  if (!embedder_ && type_ == PageType::kWebView && embedder && embedder != this) embedder_ = embedder->GetWeakPtr();
  if (guest_delegate_ && embedder) guest_delegate_->AttachToEmbedder(embedder->web_contents(), routing_id);
}

v8::Local<v8::Value> WebPage::GetEmbedderPage(v8::Isolate* isolate) {
  if (!embedder_ || !embedder_->web_contents()) return v8::Null(isolate);
  v8::Local<v8::Object> wrapper = embedder_->GetWrapper();
  if (wrapper.IsEmpty()) return v8::Null(isolate);
  return wrapper;
}

}  // namespace api
