#pragma once

// The `Worker` class of every frame context's window: `new Worker(url)` starts a dedicated worker on the
// script at `url` (resolved against the document's URL; a URL that does not parse throws a SyntaxError);
// `postMessage(message)` sends a structured clone of `message`; `terminate()` ends the worker; the worker's
// messages and uncaught errors arrive as "message" ({data}) and "error" ({message}) events, through `onmessage`,
// `onerror` and `addEventListener`/`removeEventListener`.

#include <v8.h>

namespace web {

class Frame;

void InstallWorkerConstructor(Frame& frame, v8::Local<v8::Context> context, int world_id);

// Calls the dispatcher of the Worker class of `context`: delivers an event of `type` (none when null) with the
// members of `init` to the Worker object of `worker_id`; with `last` that object forgets the worker afterwards.
// False when the context has no such class.
bool DispatchToWorkerObject(v8::Local<v8::Context> context, int worker_id, const char* type, v8::Local<v8::Object> init,
                            bool last);

}  // namespace web
