#include "src/binding/conversion_error.h"

#include <string>

namespace binding {

void ThrowConversionError(CallArguments* args, const InvokerOptions& options, int index) {
  if (index != 0 || !options.holder_is_first_argument) return args->ThrowError();
  if (!options.holder_type) return args->ThrowErrorMessage("Illegal invocation");
  args->ThrowErrorMessage(std::string("Illegal invocation: receiver of the method is not an instance of ") +
                          options.holder_type);
}

void ThrowDestroyedObjectError(CallArguments* args) { args->ThrowErrorMessage("Object has been destroyed"); }

}  // namespace binding
