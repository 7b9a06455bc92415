/*
 * Ties native members to the frame of the calling context and lets them answer with promises.
 * Lookup, promise creation and rejection all use the isolate's current context, so one must be
 * entered whenever they run.
 */
#include "engine/renderer/web/promise_settling.h"

#include "engine/renderer/web/dom_exception.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_text.h"

namespace web {

FrameClient* CallingFrameClient(v8::Isolate* isolate, Frame** frame) {
  // `*frame` is written on every path, so the caller may pass an uninitialised pointer.
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(isolate->GetCurrentContext());
  *frame = contexts ? contexts->frame() : nullptr;
  return *frame ? (*frame)->client() : nullptr;
}

v8::Local<v8::Promise::Resolver> ReturnNewPromise(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Promise::Resolver> resolver =
      v8::Promise::Resolver::New(info.GetIsolate()->GetCurrentContext()).ToLocalChecked();
  info.GetReturnValue().Set(resolver->GetPromise());
  return resolver;
}

void RejectWithError(v8::Isolate* isolate, v8::Local<v8::Promise::Resolver> resolver, std::string_view name,
                     std::string_view message) {
  // Thrown and caught, so that the error is made as a thrown one would be.
  v8::TryCatch caught(isolate);
  if (name == "TypeError") {
    isolate->ThrowException(v8::Exception::TypeError(ScriptText(isolate, message)));
  } else {
    ThrowDomException(isolate, name, message);
  }
  // The TryCatch still holds the exception here, so it becomes the rejection reason and does not
  // also leave the member as a throw.
  resolver->Reject(isolate->GetCurrentContext(), caught.Exception()).Check();
}

}  // namespace web
