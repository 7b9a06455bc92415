/*
 * Raises a bound member's argument and message errors as script exceptions for the current call.
 */
#include "src/binding/call_arguments.h"

#include "engine/gin/errors.h"

namespace binding {

void CallArguments::SkipAndThrowError() {
  Skip();
  ThrowError();
}

void CallArguments::ThrowErrorMessage(std::string_view message) const { gin::ThrowError(isolate(), message); }

}  // namespace binding
