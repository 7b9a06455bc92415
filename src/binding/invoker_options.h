#pragma once

namespace binding {

// How a bound member takes its receiver, stored with the member's callback.
struct InvokerOptions {
  // The callback's first parameter is the call's receiver (members of wrapped classes).
  bool holder_is_first_argument = false;
  // The receiver's class, named in the error for a receiver of another class. May be null.
  const char* holder_type = nullptr;
};

}  // namespace binding
