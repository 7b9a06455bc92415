// The session's web-request listeners (`requestHooks`).

#include "engine/base/task/main_thread.h"
#include "src/browser/net/api/request_listeners.h"
#include "src/browser/session/api/session.h"

namespace api {

v8::Local<v8::Value> Session::GetWebRequest() {
  DCHECK_ON_MAIN_THREAD();
  // The wrapper is kept, so each read gives script the same object. When none could be made,
  // nothing is stored and the next read tries again.
  if (web_request_.IsEmpty()) {
    auto [wrapper, listeners] = RequestListeners::Create(isolate_, context_);
    if (wrapper.IsEmpty()) return v8::Undefined(isolate_);
    web_request_.Reset(isolate_, wrapper);
  }
  return web_request_.Get(isolate_);
}

}  // namespace api
