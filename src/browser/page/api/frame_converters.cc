/*
 * Converts engine pages and frames to the script objects that stand for them, and back. Toward
 * scripts the wrapper classes find or make the object, and an empty result becomes null. From
 * scripts the value is first unwrapped to its native object, which is then asked for its engine
 * object, so a wrapper that has outlived its page or frame fails to convert.
 */
#include "src/browser/page/api/frame_converters.h"

#include "src/binding/lazy_frame_property.h"
#include "src/browser/page/api/frame_handle.h"
#include "src/browser/page/api/web_page.h"

namespace api {
namespace {

v8::Local<v8::Value> ResolveFrameObject(v8::Isolate* isolate, binding::FrameRoutingId ids) {
  // A frame that is gone by the time the property is read gives a null host, which the converter
  // below turns into script null.
  return binding::ConvertToScript(isolate, content::RenderFrameHost::FromID(ids.process_id, ids.routing_id));
}

}  // namespace

void InstallFrameObjectResolver() { binding::SetFrameObjectResolver(&ResolveFrameObject); }

}  // namespace api

namespace binding {

v8::Local<v8::Value> Converter<content::WebContents*>::ToScript(v8::Isolate* isolate,
                                                                content::WebContents* web_contents) {
  if (!web_contents) return v8::Null(isolate);
  v8::Local<v8::Object> object = api::WebPage::FromOrCreate(isolate, web_contents).first;
  if (object.IsEmpty()) return v8::Null(isolate);
  return object;
}

bool Converter<content::WebContents*>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                  content::WebContents** out) {
  api::WebPage* page = nullptr;
  // On failure out keeps its former value, so callers must look at the result before using it.
  if (!ConvertFromScript(isolate, value, &page) || !page || !page->web_contents()) return false;
  *out = page->web_contents();
  return true;
}

v8::Local<v8::Value> Converter<content::RenderFrameHost*>::ToScript(v8::Isolate* isolate,
                                                                    content::RenderFrameHost* frame) {
  // A null frame needs no check of its own: FromOrCreate answers it with an empty object.
  v8::Local<v8::Object> object = api::FrameHandle::FromOrCreate(isolate, frame).first;
  if (object.IsEmpty()) return v8::Null(isolate);
  return object;
}

bool Converter<content::RenderFrameHost*>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                      content::RenderFrameHost** out) {
  api::FrameHandle* handle = nullptr;
  if (!ConvertFromScript(isolate, value, &handle) || !handle || !handle->render_frame_host()) return false;
  *out = handle->render_frame_host();
  return true;
}

}  // namespace binding
