/*
 * Gives the main process's script the page class and functions that find existing pages. The
 * lookups go through WebPage's static finders and return the page's script object, not the native
 * page. A page can be registered while it has no script object, so the lookups test the wrapper as
 * well as the page.
 */
#include "src/browser/page/api/web_contents_module.h"

#include <string>
#include <vector>

#include "src/binding/call_arguments.h"
#include "src/binding/module_exports.h"
#include "src/browser/page/api/frame_handle.h"
#include "src/browser/page/api/web_page.h"

namespace api {
namespace {

// Folds two failures into one result: no page was found, or the page has no wrapper at present.
// Script sees undefined for both.
v8::Local<v8::Value> WrapperOrUndefined(v8::Isolate* isolate, WebPage* page) {
  v8::Local<v8::Object> wrapper = page ? page->GetWrapper() : v8::Local<v8::Object>();
  if (wrapper.IsEmpty()) return v8::Undefined(isolate);
  return wrapper;
}

v8::Local<v8::Value> PageFromId(v8::Isolate* isolate, int32_t id) {
  return WrapperOrUndefined(isolate, WebPage::FromId(id));
}

// The page of a frame handle's frame; undefined when the frame has gone or its page has no page object.
v8::Local<v8::Value> PageFromFrameHandle(v8::Isolate* isolate, FrameHandle* handle) {
  // Goes from the frame to its engine page and then through the link stored on that page. An
  // engine page without a link, or whose link has expired, gives a null page.
  WebPage* page = WebPage::FromEngineContents(content::WebContents::FromRenderFrameHost(handle->render_frame_host()));
  v8::Local<v8::Object> wrapper = page ? page->GetWrapper() : v8::Local<v8::Object>();
  if (wrapper.IsEmpty()) return v8::Undefined(isolate);
  return wrapper;
}

// The engine keeps no developer-tools targets yet: no id names one.
v8::Local<v8::Value> PageFromDevToolsTargetId(v8::Isolate* isolate, const std::string& /*target_id*/) {
  return v8::Undefined(isolate);
}

std::vector<v8::Local<v8::Value>> GetAllPageObjects(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> wrappers;
  // Pages without a wrapper are left out, so the array can be shorter than the registry's list; no
  // empty handle may enter the vector.
  for (WebPage* page : WebPage::GetAllPages()) {
    v8::Local<v8::Object> wrapper = page->GetWrapper();
    if (!wrapper.IsEmpty()) wrappers.push_back(wrapper);
  }
  return wrappers;
}

}  // namespace

void InitializeWebContentsModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                 v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  binding::ModuleExports module_exports(exports, context);
  // The class itself is exported, so script can construct pages with it and test instances against
  // it.
  module_exports.Set(kWebContentsClassExport, WebPage::GetConstructor(isolate).As<v8::Value>())
      .SetMethod(kFromIdExport, &PageFromId)
      .SetMethod(kFromFrameExport, &PageFromFrameHandle)
      .SetMethod(kFromDevToolsTargetIdExport, &PageFromDevToolsTargetId)
      .SetMethod(kGetAllWebContentsExport, &GetAllPageObjects);
}

}  // namespace api
