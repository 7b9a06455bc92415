#pragma once

// Raises script exceptions from native members that are handed one as a parameter:
//
//   void Window::SetBounds(binding::ErrorRaiser errors, int32_t width) {
//     if (width < 0) return errors.ThrowTypeError("width must not be negative");
//   }
//
// While the isolate is terminating execution nothing is thrown: a termination must not be replaced by an
// ordinary exception that a script could catch.

#include <v8.h>

#include <string_view>

namespace binding {

class ErrorRaiser {
 public:
  explicit ErrorRaiser(v8::Isolate* isolate);
  // On the isolate entered on the calling thread.
  ErrorRaiser();

  void ThrowError(std::string_view message) const;
  void ThrowTypeError(std::string_view message) const;
  void ThrowRangeError(std::string_view message) const;

  v8::Isolate* isolate() const { return isolate_; }

 private:
  v8::Isolate* isolate_;
};

}  // namespace binding
