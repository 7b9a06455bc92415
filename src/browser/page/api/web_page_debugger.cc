// The page's debugger: one per page, made on the first read of its property and held for the page's life.

#include "src/browser/devtools/api/debugger.h"
#include "src/browser/page/api/web_page.h"

namespace api {

v8::Local<v8::Value> WebPage::GetDebugger(v8::Isolate* isolate) {
  if (debugger_.IsEmpty()) {
    gin::Handle<Debugger> debugger = Debugger::Create(isolate, web_contents());
    if (debugger.IsEmpty()) return v8::Undefined(isolate);
    debugger_.Reset(isolate, debugger.ToV8());
  }
  return debugger_.Get(isolate);
}

}  // namespace api
