#include "src/browser/api/inert_module.h"

namespace api {

void InitializeInertModule(v8::Local<v8::Object> /*exports*/, v8::Local<v8::Value> /*module*/,
                           v8::Local<v8::Context> /*context*/, void* /*priv*/) {}

}  // namespace api
