#pragma once

// The input test control of a page's renderer, called for one of its frames, for the area controls that drive a
// page's document (forms, spelling): the promise resolves with whether the renderer found what the call names.

#include <v8.h>

#include <cstdint>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/test/input_test_control_calls.h"
#include "src/binding/promise.h"
#include "src/browser/page/api/web_page.h"

namespace test_controls {

// The main frame of the page with `page_id`; null for no page or a page without one.
inline content::RenderFrameHost* MainFrameOfPage(int32_t page_id) {
  api::WebPage* page = api::WebPage::FromId(page_id);
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  return contents ? contents->GetPrimaryMainFrame() : nullptr;
}

// Calls `method` on the renderer of the page's main frame for the frame `routing_id` (0: the main frame). False
// at once without a live main frame.
template <typename Method, typename... Args>
v8::Local<v8::Promise> CallPageInputControl(v8::Isolate* isolate, int32_t page_id, int32_t routing_id, Method method,
                                            Args... args) {
  binding::Promise<bool> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  content::RenderFrameHost* frame = MainFrameOfPage(page_id);
  if (!frame || !frame->IsRenderFrameLive()) {
    promise.Resolve(false);
    return handle;
  }
  content::CallInputTestControl(
      frame->GetProcess(),
      base::BindOnce([](binding::Promise<bool> promise, bool found) { promise.Resolve(found); }, std::move(promise)),
      method, routing_id ? routing_id : static_cast<int32_t>(frame->GetRoutingID()), std::move(args)...);
  return handle;
}

}  // namespace test_controls
