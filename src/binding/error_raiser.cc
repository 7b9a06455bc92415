/*
 * Throws script errors on one isolate through gin, first checking in each method that execution is
 * not being terminated.
 */
#include "src/binding/error_raiser.h"

#include "engine/base/logging.h"
#include "engine/gin/errors.h"

namespace binding {

// The default constructor delegates here, so both ways of construction reject a null isolate and
// the throwing methods can use it unchecked.
ErrorRaiser::ErrorRaiser(v8::Isolate* isolate) : isolate_(isolate) { CHECK(isolate_); }

ErrorRaiser::ErrorRaiser() : ErrorRaiser(v8::Isolate::GetCurrent()) {}

void ErrorRaiser::ThrowError(std::string_view message) const {
  if (isolate_->IsExecutionTerminating()) return;
  gin::ThrowError(isolate_, message);
}

void ErrorRaiser::ThrowTypeError(std::string_view message) const {
  if (isolate_->IsExecutionTerminating()) return;
  gin::ThrowTypeError(isolate_, message);
}

void ErrorRaiser::ThrowRangeError(std::string_view message) const {
  if (isolate_->IsExecutionTerminating()) return;
  gin::ThrowRangeError(isolate_, message);
}

}  // namespace binding
