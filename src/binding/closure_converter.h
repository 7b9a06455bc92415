#pragma once

// A script function taken as a native closure without arguments: a callback for a native object to run later
// (an update to install, a click on a thumbnail button).
//
//   base::RepeatingClosure on_click;
//   if (!binding::ConvertFromScript(isolate, value, &on_click)) return false;   // not a function
//   ...
//   on_click.Run();   // calls the function, its result ignored
//
// The closure keeps the function alive through a counted reference, so copies may travel to other threads; it
// is run on the isolate's thread. Each run calls the function in the context it was made in, with the function
// itself as `this` and no arguments; in a context of the script runtime an exception it throws is handled as an
// uncaught exception there.

#include <v8.h>

#include "engine/base/functional/callback.h"
#include "src/binding/converter.h"

namespace binding {

template <>
struct Converter<base::RepeatingClosure> {
  // Functions only; anything else fails and leaves `out` as it was.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, base::RepeatingClosure* out);
};

}  // namespace binding
