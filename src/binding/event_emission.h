#pragma once

// Emitting named events on the wrappers of native objects.
//
// Every emitter class has the event-emitter prototype that the start-up script registered on its prototype
// chain (see the emitter template), so its wrapper has an "emit" method. An event is delivered by calling it
// with the event's name, a fresh event object and the event's values:
//
//   bool WebPage::OnBeforeUnload() {
//     return binding::EmitPreventableEvent(isolate, this, "will-prevent-unload");   // true: vetoed
//   }
//   binding::EmitEvent(isolate, wrapper, "console-message", event.ToV8(), level, text);
//
// All of it runs on the isolate's thread, and only where the script runtime can take a callback: in a context
// without a script-runtime environment nothing is called at all.

#include <v8.h>

#include <array>
#include <concepts>
#include <string_view>

#include "engine/gin/converter.h"
#include "engine/gin/wrappable.h"
#include "src/binding/converter.h"
#include "src/binding/event_object.h"

namespace binding {

// The emitter method every emitter's prototype provides.
inline constexpr char kEmitMethodName[] = "emit";

// Calls `object[method](...arguments)` as a top-level callback of the script runtime: inside its callback
// scope (so that the runtime's ticks and queued microtasks run once the call is over, and an exception is
// handled like an uncaught one) and a microtask guard that skips its checkpoint. Returns the method's result,
// or false when nothing was called (no script-runtime environment in the current context or the object's) or
// the call produced no result (a listener threw).
v8::Local<v8::Value> CallMethodWithArgs(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* method,
                                        v8::Local<v8::Value>* arguments, int argument_count);

// Calls `object.emit(name, values...)`, each value converted with binding::Converter (script handles pass as
// they are). Returns what emit returned: false when nothing could be called, empty when a value does not
// convert (nothing is called then either).
template <typename... Values>
v8::Local<v8::Value> EmitEvent(v8::Isolate* isolate, v8::Local<v8::Object> object, std::string_view name,
                               const Values&... values) {
  v8::EscapableHandleScope scope(isolate);
  std::array<v8::Local<v8::Value>, sizeof...(Values) + 1> arguments = {gin::StringToV8(isolate, name),
                                                                       Converter<Values>::ToScript(isolate, values)...};
  for (v8::Local<v8::Value> argument : arguments) {
    if (argument.IsEmpty()) return v8::Local<v8::Value>();
  }
  return scope.Escape(
      CallMethodWithArgs(isolate, object, kEmitMethodName, arguments.data(), static_cast<int>(arguments.size())));
}

namespace internal {

// Wrappers of the helper library's classes are made on demand; the runtime's own base has its wrapper from
// the start (or has lost it).
template <typename Emitter>
v8::MaybeLocal<v8::Object> GetEmitterWrapper(v8::Isolate* isolate, Emitter* emitter) {
  if constexpr (std::derived_from<Emitter, gin::WrappableBase>) {
    return emitter->GetWrapper(isolate);
  } else {
    return emitter->GetWrapper();
  }
}

}  // namespace internal

// What every emitter does for an event a listener may veto: emits `name` with a fresh event object followed
// by `values` on the emitter's wrapper, and returns whether a listener called preventDefault(). False, with
// nothing emitted, when the emitter has no wrapper or no event object can be made; a listener that throws
// leaves whatever the listeners before it set.
template <typename Emitter, typename... Values>
bool EmitPreventableEvent(v8::Isolate* isolate, Emitter* emitter, std::string_view name, const Values&... values) {
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper;
  if (!internal::GetEmitterWrapper(isolate, emitter).ToLocal(&wrapper)) return false;
  gin::Handle<EventObject> event = EventObject::Create(isolate);
  if (event.IsEmpty()) return false;
  // The event's wrapper stays referenced from this scope, so the event outlives the call.
  EmitEvent(isolate, wrapper, name, event.ToV8(), values...);
  return event->IsDefaultPrevented();
}

// The same from a task of the loop, where no context is entered: emits inside the creation context of the
// emitter's wrapper. False, with nothing emitted, without a wrapper.
template <typename Emitter, typename... Values>
bool EmitPreventableEventInWrapperContext(v8::Isolate* isolate, Emitter* emitter, std::string_view name,
                                          const Values&... values) {
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper;
  v8::Local<v8::Context> context;
  if (!internal::GetEmitterWrapper(isolate, emitter).ToLocal(&wrapper) ||
      !wrapper->GetCreationContext().ToLocal(&context)) {
    return false;
  }
  v8::Context::Scope context_scope(context);
  return EmitPreventableEvent(isolate, emitter, name, values...);
}

}  // namespace binding
