#pragma once

// What the members that ask the main process share: the frame (and its client) of the calling context, a
// promise returned by the member, and rejections with the page's own error classes.
//
//   v8::Local<v8::Promise::Resolver> resolver = ReturnNewPromise(info);
//   Frame* frame;
//   if (FrameClient* client = CallingFrameClient(info.GetIsolate(), &frame)) ...
//   RejectWithError(isolate, resolver, "NotFoundError", "...");   // a DOMException; "TypeError" a TypeError

#include <v8.h>

#include <string_view>

namespace web {

class Frame;
class FrameClient;

// The calling context's frame and its client; null (and `frame` null) without them.
FrameClient* CallingFrameClient(v8::Isolate* isolate, Frame** frame);
// A new promise of the calling context, set as the call's result.
v8::Local<v8::Promise::Resolver> ReturnNewPromise(const v8::FunctionCallbackInfo<v8::Value>& info);
// Rejects with a TypeError for the name "TypeError", else with a DOMException of that name.
void RejectWithError(v8::Isolate* isolate, v8::Local<v8::Promise::Resolver> resolver, std::string_view name,
                     std::string_view message);

}  // namespace web
