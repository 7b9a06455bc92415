#include "src/browser/page/api/ipc_main_module.h"

namespace api {

void InitializeIpcMainModule(v8::Local<v8::Object> /*exports*/, v8::Local<v8::Value> /*module*/,
                             v8::Local<v8::Context> /*context*/, void* /*priv*/) {}

}  // namespace api
