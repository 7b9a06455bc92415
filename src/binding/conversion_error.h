#pragma once

// The errors a bound member of the runtime raises before its native side runs.

#include <v8.h>

#include "src/binding/call_arguments.h"
#include "src/binding/invoker_options.h"

namespace binding {

// For the parameter at `index` that could not be taken from the call: the receiver error (an Error naming
// the member's class) when it is the receiver of a member of a wrapped class, otherwise the generic argument
// TypeError, which tells a missing argument from one of the wrong kind.
void ThrowConversionError(CallArguments* args, const InvokerOptions& options, int index);

// The generic argument TypeError for the script argument at `position` of a function call, read there
// rather than through the call's argument list: missing when the call has fewer arguments, otherwise one
// that could not be converted.
void ThrowArgumentError(const v8::FunctionCallbackInfo<v8::Value>& info, int position);

// The receiver error alone, for a receiver that is not of the member's class.
void ThrowReceiverError(v8::Isolate* isolate, const InvokerOptions& options);

// For a member called on a wrapper whose native object is gone.
void ThrowDestroyedObjectError(v8::Isolate* isolate);
void ThrowDestroyedObjectError(CallArguments* args);

}  // namespace binding
