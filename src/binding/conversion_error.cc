#include "src/binding/conversion_error.h"

#include <string>

#include "engine/gin/arguments.h"

namespace binding {

void ThrowConversionError(CallArguments* args, const InvokerOptions& options, int index) {
  if (index != 0 || !options.holder_is_first_argument) return args->ThrowError();
  if (!options.holder_type) return args->ThrowErrorMessage("Illegal invocation");
  args->ThrowErrorMessage(std::string("Illegal invocation: receiver of the method is not an instance of ") +
                          options.holder_type);
}

void ThrowArgumentError(const v8::FunctionCallbackInfo<v8::Value>& info, int position) {
  if (position >= info.Length()) return gin::ThrowMissingArgumentError(info.GetIsolate(), position);
  gin::ThrowUnconvertedArgumentError(info.GetIsolate(), position, info[position]);
}

void ThrowDestroyedObjectError(CallArguments* args) { args->ThrowErrorMessage("Object has been destroyed"); }

}  // namespace binding
