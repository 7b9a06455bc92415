// The message-port module (`kestrane_message_port`, main process): exports `openChannel`.

#include <v8.h>

#include "engine/base/functional/bind.h"
#include "engine/gin/function_template.h"
#include "src/binding/module_exports.h"
#include "src/common/api/message_port.h"

namespace api {

void InitializeMessagePortModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                 v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  // Bound with the helper library's plain invoker, as the port's own methods are.
  binding::ModuleExports(exports, context)
      .SetFunction("openChannel",
                   gin::CreateFunctionTemplate(isolate, base::BindRepeating(&message_port::OpenChannel)));
}

}  // namespace api
