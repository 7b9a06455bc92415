// The session's question about a blocked path a page's picker was given.

#include <utility>

#include "src/binding/event_emission.h"
#include "src/binding/translated_callback.h"
#include "src/browser/session/api/session.h"

namespace api {

bool Session::EmitBlockedPathChosen(const std::string& site, bool folder, const std::string& location,
                                    base::OnceCallback<void(std::string)> answer) {
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper;
  v8::Local<v8::Context> context;
  // Both early returns come before `answer` is moved, so the callback is destroyed unrun with the
  // parameter.
  if (!GetWrapper(isolate_).ToLocal(&wrapper) || !wrapper->GetCreationContext().ToLocal(&context)) return false;
  // The event and its details are created in the wrapper's own context, whichever context the
  // caller was in.
  v8::Context::Scope context_scope(context);
  gin::Handle<binding::EventObject> event = binding::EventObject::Create(isolate_);
  if (event.IsEmpty()) return false;
  // Made here, in the order the listener reads them.
  v8::Local<v8::Object> details = v8::Object::New(isolate_);
  // `Check` ends the process if the property cannot be set, which is not expected on a fresh plain
  // object.
  details->Set(context, gin::StringToV8(isolate_, "site"), gin::StringToV8(isolate_, site)).Check();
  details->Set(context, gin::StringToV8(isolate_, "folder"), v8::Boolean::New(isolate_, folder)).Check();
  details->Set(context, gin::StringToV8(isolate_, "location"), gin::StringToV8(isolate_, location)).Check();
  // From here the script function owns the callback, so this method can no longer run it.
  v8::Local<v8::Value> answer_function = binding::ConvertToScript(isolate_, std::move(answer));
  v8::Local<v8::Value> heard =
      binding::EmitEvent(isolate_, wrapper, "blocked-path-chosen", event.ToV8(), details, answer_function);
  // Emptiness is tested first because an empty handle must not be dereferenced. Only the boolean
  // true counts as heard.
  return !heard.IsEmpty() && heard->IsTrue();
}

}  // namespace api
