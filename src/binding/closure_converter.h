#pragma once

// A script function taken as a native callback: for a native object to run later (an update to install, a click
// on a thumbnail button, the end of a print job), with no arguments or with arguments it converts.
//
//   base::RepeatingClosure on_click;
//   if (!binding::ConvertFromScript(isolate, value, &on_click)) return false;   // not a function
//   ...
//   on_click.Run();   // calls the function, its result ignored
//
//   base::RepeatingCallback<void(bool, const std::string&)> done;   // done.Run(false, "reason")
//
// The closure keeps the function alive through a counted reference, so copies may travel to other threads; it
// is run on the isolate's thread. Each run calls the function in the context it was made in, with the function
// itself as `this` and no arguments; in a context of the script runtime an exception it throws is handled as an
// uncaught exception there.

#include <v8.h>

#include <functional>
#include <type_traits>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "src/binding/converter.h"
#include "src/binding/ref_counted_persistent.h"

namespace binding {

// Calls the held function in its creation context with the arguments `make_arguments` builds in it (none when
// one of them cannot be made), and hands what it returned to `read_result`: empty when it threw. Nothing runs
// when the function is gone.
void RunScriptFunction(v8::Isolate* isolate, const scoped_refptr<RefCountedPersistent<v8::Function>>& holder,
                       const std::function<std::vector<v8::Local<v8::Value>>()>& make_arguments,
                       const std::function<void(v8::Local<v8::Value> result)>& read_result = {});

namespace internal {

template <typename... Args>
void RunScriptFunctionWith(v8::Isolate* isolate, const scoped_refptr<RefCountedPersistent<v8::Function>>& holder,
                           Args... args) {
  RunScriptFunction(isolate, holder, [&] {
    return std::vector<v8::Local<v8::Value>>{Converter<std::decay_t<Args>>::ToScript(isolate, args)...};
  });
}

}  // namespace internal

template <>
struct Converter<base::RepeatingClosure> {
  // Functions only; anything else fails and leaves `out` as it was.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, base::RepeatingClosure* out);
};

template <typename... Args>
requires(sizeof...(Args) > 0) struct Converter<base::RepeatingCallback<void(Args...)>> {
  // Functions only; anything else fails and leaves `out` as it was.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                         base::RepeatingCallback<void(Args...)>* out) {
    if (value.IsEmpty() || !value->IsFunction()) return false;
    *out = base::BindRepeating(&internal::RunScriptFunctionWith<Args...>, isolate,
                               RefCountedPersistent<v8::Function>::Create(isolate, value.As<v8::Function>()));
    return true;
  }
};

}  // namespace binding
