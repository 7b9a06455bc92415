#pragma once

// Lets a script end a native object's life at once, without waiting for its wrapper to be collected:
//
//   win.destroy();       // deletes the native object; its wrapper now reads as destroyed
//   win.isDestroyed();   // true
//   win.setTitle("x");   // throws "Object has been destroyed"
//
// Only wrappers of the runtime's own base (script_wrapper_base.h) are ever deleted: destroy applied to any
// other object (destroy.call(somethingElse)) does nothing.

#include <v8.h>

namespace binding {

class Destroyable {
 public:
  // Adds destroy() and isDestroyed() to the prototype of `class_template`. The two function templates are
  // made once per isolate and shared by every class.
  static void MakeDestroyable(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template);

 private:
  static void Destroy(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void IsDestroyed(const v8::FunctionCallbackInfo<v8::Value>& info);
};

}  // namespace binding
