#pragma once

// The script constructor of the event object that native events hand to their listeners.

#include <v8.h>

namespace runtime {

// The event-object class's constructor in `context`. The class template is built on first use in the isolate
// and cached there; scripts may construct event objects with it.
v8::Local<v8::Function> GetEventObjectConstructor(v8::Local<v8::Context> context);

}  // namespace runtime
