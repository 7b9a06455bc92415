#pragma once

// The everyday globals of every frame context and every worker context, one implementation for both:
// `DOMException`, `TextEncoder`, `TextDecoder` (UTF-8), `atob`, `btoa`, `structuredClone` (the embedder's
// codec, as postMessage clones), `performance` (`now`, `timeOrigin`, marks and measures, on the context's clock
// of context_event_loop.h), `crypto` (`getRandomValues`, `randomUUID`, `subtle.digest` with SHA-1, SHA-256,
// SHA-384 and SHA-512), `Blob`, `File`, `FileReader`, `URL` and `URLSearchParams` (the engine's URL parser
// under the URL standard's interface). Most of them are script; the engine gives what only it can: the clock,
// random bytes, digests, cloning and URL parsing.

#include <v8.h>

namespace web {

// The context has its event loop already.
void InstallEverydayGlobals(v8::Local<v8::Context> context);

}  // namespace web
