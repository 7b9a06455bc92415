#pragma once

// A new wrapped object together with its wrapper, for native code that creates an object to hand to script.
//
//   gin::Handle<Event> event = gin::CreateHandle(isolate, std::make_unique<Event>());
//   if (event.IsEmpty()) return;  // no wrapper could be made; the object is gone
//   emitter->Emit("close", event.ToV8());
//   return event->IsDefaultPrevented();

#include <v8.h>

#include <memory>

#include "engine/gin/converter.h"
#include "engine/gin/wrappable.h"

namespace gin {

template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(v8::Local<v8::Object> wrapper, T* object) : wrapper_(wrapper), object_(object) {}

  bool IsEmpty() const { return !object_; }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  v8::Local<v8::Object> ToV8() const { return wrapper_; }

 private:
  v8::Local<v8::Object> wrapper_;
  T* object_ = nullptr;
};

// Wraps `object`, which from then on belongs to its wrapper. When no wrapper can be made the object is
// deleted and the handle is empty.
template <typename T>
Handle<T> CreateHandle(v8::Isolate* isolate, std::unique_ptr<T> object) {
  v8::Local<v8::Object> wrapper;
  if (!object || !object->GetWrapper(isolate).ToLocal(&wrapper)) return Handle<T>();
  return Handle<T>(wrapper, object.release());
}

// An empty handle crosses as undefined.
template <typename T>
struct Converter<Handle<T>> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const Handle<T>& handle) {
    if (handle.IsEmpty()) return v8::Undefined(isolate);
    return handle.ToV8();
  }
};

}  // namespace gin
