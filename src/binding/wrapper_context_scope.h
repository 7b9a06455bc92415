#pragma once

// Enters the creation context of a wrapped object's wrapper, for native code the engine calls (a notice, a
// posted task) where no context is entered yet: it takes the isolate lock (binding::Locker), opens a handle
// scope, takes the object's wrapper and enters the wrapper's creation context. An object without a wrapper
// (before binding, once collected or let go), or a wrapper without a creation context, has nothing entered, and
// the caller gives its answer for "nobody to tell":
//
//   binding::WrapperContextScope scope(isolate_, this);
//   if (!scope.entered()) return Result::kNotHandled;
//   binding::EmitEvent(isolate_, scope.wrapper(), name, event.ToV8(), ...);
//
// On its end the scope leaves the context, then the handle scope, then the lock. It holds a handle scope, so
// like one it lives on the stack only. Isolate's thread only.

#include <v8.h>

#include <cstddef>
#include <optional>

#include "src/binding/locker.h"
#include "src/binding/script_wrapper_base.h"

namespace binding {

class WrapperContextScope {
 public:
  // `isolate` is the object's own: an object not yet bound has none to give.
  WrapperContextScope(v8::Isolate* isolate, const ScriptWrapperBase* object);
  WrapperContextScope(const WrapperContextScope&) = delete;
  WrapperContextScope& operator=(const WrapperContextScope&) = delete;
  ~WrapperContextScope();

  void* operator new(size_t) = delete;
  void* operator new[](size_t) = delete;

  // True when the wrapper's creation context is entered.
  bool entered() const { return context_scope_.has_value(); }
  // Empty when the object has no wrapper; a wrapper without a creation context is given, with nothing entered.
  v8::Local<v8::Object> wrapper() const { return wrapper_; }
  // The entered context; empty when nothing is entered.
  v8::Local<v8::Context> context() const { return context_; }

 private:
  // Declared in the order of entry: members end in the reverse order.
  Locker locker_;
  v8::HandleScope handles_;
  v8::Local<v8::Object> wrapper_;
  v8::Local<v8::Context> context_;
  std::optional<v8::Context::Scope> context_scope_;
};

}  // namespace binding
