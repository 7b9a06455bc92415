/*
 * Exports one function to script that takes an object and passes it to SetEventEmitterPrototype.
 * Initialising the module only installs that function; nothing is stored until a script calls it.
 */
#include "src/binding/event_emitter_module.h"

#include "engine/base/functional/bind.h"
#include "src/binding/call_arguments.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/module_exports.h"

namespace binding {

namespace {

void SetPrototypeFromScript(CallArguments* args) {
  v8::Local<v8::Object> prototype;
  // When no object can be taken, the setter is not reached, so whatever was registered before
  // stays.
  if (!args->GetNext(&prototype)) return args->ThrowError();
  SetEventEmitterPrototype(args->isolate(), prototype);
}

}  // namespace

void InitializeEventEmitterModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                  v8::Local<v8::Context> context, void* /*priv*/) {
  ModuleExports(exports, context)
      .SetOneTimeMethod("setEventEmitterPrototype", base::BindRepeating(&SetPrototypeFromScript));
}

void RegisterEventEmitterModule(node::Environment* environment) {
  node::AddLinkedBinding(environment, kEventEmitterModuleName, &InitializeEventEmitterModule, nullptr);
}

}  // namespace binding
