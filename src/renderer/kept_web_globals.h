#pragma once

// The engine's web globals that the script runtime's bootstrap replaces or removes ("fetch", "Response",
// "FormData", "Request", "Headers", "EventSource"), kept on the context's global under "blink" + name before
// an environment is made on the context, for the environment's init script to put back. A global the
// context lacks is kept as undefined; one whose read throws is skipped.

#include <v8.h>

namespace renderer {

void KeepWebGlobals(v8::Local<v8::Context> context);

}  // namespace renderer
