#pragma once

namespace binding {

class ReceiverClassCache;

// How a bound member takes its receiver, stored with the member's callback.
struct InvokerOptions {
  // The callback's first parameter is the call's receiver (members of wrapped classes).
  bool holder_is_first_argument = false;
  // The receiver's class, named in the error for a receiver of another class. May be null.
  const char* holder_type = nullptr;
  // The member's own memory of the receiver's class, set by the member's holder; null: looked up each call.
  ReceiverClassCache* receiver_class = nullptr;
};

}  // namespace binding
