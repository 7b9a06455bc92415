#pragma once

// The network members of a frame context's global: fetch (with Headers, Request, Response, FormData,
// AbortController, AbortSignal), XMLHttpRequest, EventSource and WebSocket. Their requests go through the
// frame's loader (subresource_loader.h) and so through the frame's URL-loader factory; what they may ask for
// and read is the read check's (cors_read_check.h); a refusal or a failed load is told to the page's console.
// Installed after the window's own members and the DOM's, whose EventTarget and Event they build on.

#include <v8.h>

namespace web {

class Frame;

void InstallNetworkMembers(Frame& frame, v8::Local<v8::Context> context);

}  // namespace web
