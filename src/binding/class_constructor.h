#pragma once

// The constructors of the runtime's own script classes that scripts make with `new` (views, windows):
//
//   v8::Local<v8::FunctionTemplate> view_class =
//       binding::CreateClassConstructorTemplate(isolate, base::BindRepeating(&View::New));
//   View::BuildPrototype(isolate, view_class);
//
// A call of the class's function
//   - without `new` throws an Error (kCalledWithoutNewMessage) and makes nothing;
//   - with `new` runs the class's factory, which makes the native object and binds it to the receiver
//     (ScriptWrapperBase::AttachWrapperFromArgs). What the factory throws reaches the caller unchanged; a
//     factory that makes no object and throws nothing gives the generic argument TypeError.
// The instance template has ScriptWrapperBase::kInternalFieldCount fields; the caller names the class and
// fills the prototype.

#include <v8.h>

#include "engine/base/functional/callback.h"
#include "src/binding/call_arguments.h"
#include "src/binding/script_wrapper_base.h"

namespace binding {

inline constexpr char kCalledWithoutNewMessage[] = "Must be called with 'new'";

// Makes the object for one construction call and binds it to the call's receiver; returns it, or null when it
// made none.
using ClassFactory = base::RepeatingCallback<ScriptWrapperBase*(CallArguments* args)>;

v8::Local<v8::FunctionTemplate> CreateClassConstructorTemplate(v8::Isolate* isolate, ClassFactory factory);

}  // namespace binding
