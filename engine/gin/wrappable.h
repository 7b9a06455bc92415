#pragma once

// Native objects with a script object (their wrapper) made on first request.
//
//   class Event : public gin::Wrappable<Event> {
//    public:
//     static gin::WrapperInfo kWrapperInfo;
//     gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
//     const char* GetTypeName() override { return "Event"; }
//   };
//
// The first GetWrapper builds the class's object template (once per isolate, then cached under kWrapperInfo)
// and makes the wrapper; later calls give the same wrapper. From then on the wrapper owns the native object:
// it is deleted after the wrapper has been collected (in the second weak pass, so its destructor may use the
// isolate), or when the isolate is torn down. Deleting a wrapped object earlier is allowed: its wrapper stays
// behind as a plain object that no longer unwraps.

#include <v8.h>

#include <concepts>

#include "engine/gin/converter.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrapper_info.h"
#include "engine/gin/wrapper_link.h"

namespace gin {

class WrappableBase {
 public:
  WrappableBase(const WrappableBase&) = delete;
  WrappableBase& operator=(const WrappableBase&) = delete;
  virtual ~WrappableBase();

  // The members of the class; asked for once per isolate. The default has none.
  virtual ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate);
  // The class's name in errors about wrong receivers. May be null.
  virtual const char* GetTypeName();

  // The wrapper of this object as an object of the class `info`, made in the current context on first use.
  // Empty when it cannot be made (an exception is pending, or the isolate is being torn down), and once the
  // wrapper has been collected; on failure the caller still owns the object.
  v8::MaybeLocal<v8::Object> GetOrCreateWrapper(v8::Isolate* isolate, const WrapperInfo* info);

 protected:
  WrappableBase();

 private:
  WrapperLink<WrappableBase>* link_ = nullptr;
};

template <typename T>
class Wrappable : public WrappableBase {
 public:
  v8::MaybeLocal<v8::Object> GetWrapper(v8::Isolate* isolate) { return GetOrCreateWrapper(isolate, &T::kWrapperInfo); }

 protected:
  Wrappable() = default;
  ~Wrappable() override = default;
};

// The native object that `value` wraps when it is a wrapper of the class `info`; null for anything else,
// including a wrapper whose native object was deleted.
WrappableBase* UnwrapWrappable(v8::Local<v8::Value> value, const WrapperInfo* info);

// A wrapped class's objects cross as their wrappers; null crosses as the script null.
template <typename T>
requires std::derived_from<T, Wrappable<T>>
struct Converter<T*> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, T* object) {
    if (!object) return v8::Null(isolate);
    v8::Local<v8::Object> wrapper;
    if (!object->GetWrapper(isolate).ToLocal(&wrapper)) return {};
    return wrapper;
  }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, T** out) {
    WrappableBase* object = UnwrapWrappable(value, &T::kWrapperInfo);
    if (!object) return false;
    *out = static_cast<T*>(object);
    return true;
  }
};

}  // namespace gin
