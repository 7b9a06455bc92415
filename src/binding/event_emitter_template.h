#pragma once

// Every script-facing class that emits events has, on its prototype chain, the prototype object that the
// script side registers at start-up (SetEventEmitterPrototype); native code relies on that object's emit
// method. The chain goes through one function template per isolate, the event-emitter template, from which
// each emitter class's template inherits:
//
//   gin::ObjectTemplateBuilder Tray::GetObjectTemplateBuilder(v8::Isolate* isolate) override {
//     return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, GetTypeName())
//         .SetMethod("destroy", &Tray::Destroy);
//   }
//
// Everything here is kept per isolate.

#include <v8.h>

#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrapper_info.h"

namespace binding {

// The template whose function's prototype object inherits from the registered prototype; made on first use
// in the current context and cached in the helper library's per-isolate data. Stops the process when the
// prototype was never registered.
v8::Local<v8::FunctionTemplate> GetEventEmitterTemplate(v8::Isolate* isolate);

// The registered prototype; stops the process when it was never registered.
v8::Local<v8::Object> GetEventEmitterPrototype(v8::Isolate* isolate);
// Replaces the registered prototype; an empty handle leaves none registered. Templates made earlier keep
// the prototype they were made with.
void SetEventEmitterPrototype(v8::Isolate* isolate, v8::Local<v8::Object> prototype);

// A template builder over the instance template of the emitter class `info` (cached under `info`), whose
// function is named `type_name` and inherits from the event-emitter template.
gin::ObjectTemplateBuilder GetEmitterClassTemplateBuilder(v8::Isolate* isolate, const gin::WrapperInfo* info,
                                                          const char* type_name);

}  // namespace binding
