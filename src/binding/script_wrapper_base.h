#pragma once

// The runtime's own wrappable base, for classes whose objects scripts make with `new`: the engine creates the
// wrapper from the class's instance template, and the class's constructor callback creates the native object
// and binds the two.
//
//   void Window::New(binding::CallArguments* args) {
//     (new Window(...))->AttachWrapperFromArgs(args);
//   }
//
// From then on the wrapper owns the native object: it is deleted after the wrapper has been collected (in the
// engine's second weak pass, so its destructor may use the isolate), when the isolate is torn down, or earlier
// by a script (destroy(), see destroyable.h) or by native code. A wrapper whose native object is gone stays
// behind as a plain object that reads as destroyed.
//
// The instance template of such a class has exactly kInternalFieldCount internal fields. A class whose
// members take the object as a parameter (binding::Converter<T*> below) caches its function template in the
// helper library's per-isolate data under its own `static gin::WrapperInfo kWrapperInfo`.

#include <v8.h>

#include <concepts>

#include "engine/gin/per_isolate_data.h"
#include "engine/gin/wrapper_info.h"
#include "engine/gin/wrapper_link.h"
#include "src/binding/call_arguments.h"
#include "src/binding/converter.h"

namespace binding {

class ReceiverClassCache;

class ScriptWrapperBase {
 public:
  // Internal field 0 holds the native object; there is no other field.
  static constexpr int kInternalFieldCount = 1;

  ScriptWrapperBase(const ScriptWrapperBase&) = delete;
  ScriptWrapperBase& operator=(const ScriptWrapperBase&) = delete;
  virtual ~ScriptWrapperBase();

  // Binds the receiver of the current call (for a constructor call the object the engine just made).
  void AttachWrapperFromArgs(CallArguments* args);

  // Binds `wrapper`, which must have been made from an instance template with kInternalFieldCount fields,
  // to this object, then calls the wrapper's own "_init" member when it is a function (its result and
  // exceptions are ignored). A second binding stops the process. Overrides call this.
  virtual void AttachWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);

  // Empty before binding and after the wrapper was collected.
  v8::Local<v8::Object> GetWrapper() const;
  // Null before binding.
  v8::Isolate* isolate() const { return isolate_; }

 protected:
  ScriptWrapperBase();

  // Lets the wrapper go before this object is deleted: from now on it reads as destroyed and no longer owns
  // this object, whose owner deletes it. GetWrapper() is empty afterwards.
  void DetachWrapper();

 private:
  v8::Isolate* isolate_ = nullptr;
  gin::WrapperLink<ScriptWrapperBase>* link_ = nullptr;
};

// True when `object` carries no native object: no internal fields, or internal field 0 cleared.
bool IsWrappedObjectDestroyed(v8::Local<v8::Object> object);

// The own-base object that `value` wraps; null for anything else: a non-object, a wrapper of the helper
// library, an object whose internal field was set by someone else, a wrapper whose object is gone. It does
// not check the class; see Converter<T*> for that.
ScriptWrapperBase* UnwrapTrackableObject(v8::Isolate* isolate, v8::Local<v8::Value> value);

// The same, only for instances of the class whose function template is cached under `info`.
ScriptWrapperBase* UnwrapScriptWrapper(v8::Isolate* isolate, v8::Local<v8::Value> value, const gin::WrapperInfo* info);

// What a member of the class `info` finds as its receiver, in one look: what IsWrappedObjectDestroyed and
// then UnwrapScriptWrapper would find. `*out` is set for kLive only. With `cache` the class's template is
// taken from it rather than from the isolate's template cache.
enum class ReceiverState { kLive, kDestroyed, kOtherClass };
ReceiverState InspectReceiver(v8::Isolate* isolate, v8::Local<v8::Object> receiver, const gin::WrapperInfo* info,
                              ScriptWrapperBase** out, ReceiverClassCache* cache = nullptr);

// A class on the own base that other code can take objects of: it names its template's cache key.
template <typename T>
concept OwnWrapperClass = std::derived_from<T, ScriptWrapperBase> && requires {
  T::kWrapperInfo;
};

// An own-base class's objects cross as their wrappers (null as the script null); FromScript takes only
// live wrappers of the class T (or of a class whose template inherits from T's).
template <OwnWrapperClass T>
struct Converter<T*> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, T* object) {
    if (!object) return v8::Null(isolate);
    v8::Local<v8::Object> wrapper = object->GetWrapper();
    if (wrapper.IsEmpty()) return v8::Null(isolate);
    return wrapper;
  }
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, T** out) {
    ScriptWrapperBase* object = UnwrapScriptWrapper(isolate, value, &T::kWrapperInfo);
    if (!object) return false;
    *out = static_cast<T*>(object);
    return true;
  }
};

}  // namespace binding
