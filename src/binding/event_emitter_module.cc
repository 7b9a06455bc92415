#include "src/binding/event_emitter_module.h"

#include "engine/base/functional/bind.h"
#include "engine/gin/converter.h"
#include "src/binding/call_arguments.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/translated_callback.h"

namespace binding {

namespace {

void SetPrototypeFromScript(CallArguments* args) {
  v8::Local<v8::Object> prototype;
  if (!args->GetNext(&prototype)) return args->ThrowError();
  SetEventEmitterPrototype(args->isolate(), prototype);
}

void InitializeLinkedModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module, v8::Local<v8::Context> context,
                            void* /*priv*/) {
  InitializeEventEmitterModule(exports, module, context);
}

}  // namespace

void InitializeEventEmitterModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Function> setter =
      CreateFunctionFromCallback(isolate, base::BindRepeating(&SetPrototypeFromScript), /*one_time=*/true);
  // When the set fails its exception is pending, and the script that asked for the module sees it.
  (void)exports->Set(context, gin::StringToSymbol(isolate, "setEventEmitterPrototype"), setter).IsNothing();
}

void RegisterEventEmitterModule(node::Environment* environment) {
  node::AddLinkedBinding(environment, kEventEmitterModuleName, &InitializeLinkedModule, nullptr);
}

}  // namespace binding
