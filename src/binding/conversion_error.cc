/*
 * Chooses the script exception for a bound call that cannot go ahead. Argument failures are passed
 * to gin's argument errors, while a wrong receiver or a destroyed object gets an error with its
 * own message.
 */
#include "src/binding/conversion_error.h"

#include <string>

#include "engine/gin/arguments.h"
#include "engine/gin/errors.h"

namespace binding {

void ThrowConversionError(CallArguments* args, const InvokerOptions& options, int index) {
  // Index 0 is the receiver only when the options say so; otherwise it is an ordinary argument.
  if (index != 0 || !options.holder_is_first_argument) return args->ThrowError();
  ThrowReceiverError(args->isolate(), options);
}

void ThrowReceiverError(v8::Isolate* isolate, const InvokerOptions& options) {
  if (!options.holder_type) return gin::ThrowError(isolate, "Illegal invocation");
  gin::ThrowError(
      isolate, std::string("Illegal invocation: receiver of the method is not an instance of ") + options.holder_type);
}

void ThrowArgumentError(const v8::FunctionCallbackInfo<v8::Value>& info, int position) {
  // Positions count from 0: with two arguments passed, position 2 is missing, while position 1 was
  // present but did not convert.
  if (position >= info.Length()) return gin::ThrowMissingArgumentError(info.GetIsolate(), position);
  gin::ThrowUnconvertedArgumentError(info.GetIsolate(), position, info[position]);
}

void ThrowDestroyedObjectError(v8::Isolate* isolate) { gin::ThrowError(isolate, "Object has been destroyed"); }

void ThrowDestroyedObjectError(CallArguments* args) { ThrowDestroyedObjectError(args->isolate()); }

}  // namespace binding
