/*
 * Turns the reading position of an argument list into a script TypeError that names the index and,
 * for a failed conversion, the kind of value found.
 */
#include "engine/gin/arguments.h"

#include <string>

#include "engine/gin/errors.h"

namespace gin {
namespace {

std::string DescribeType(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // typeof answers "object" for both null and arrays, so they are told apart first.
  if (value->IsNull()) return "null";
  if (value->IsArray()) return "array";
  return V8ToString(isolate, value->TypeOf(isolate));
}

}  // namespace

void Arguments::ThrowError() const {
  // A GetNext that ran out did not advance, so next_ is itself the missing position.
  if (insufficient_arguments_) return ThrowMissingArgumentError(isolate_, next_ - hidden_);
  if (next_ == 0) return ThrowTypeError(isolate_, "Invalid arguments");
  // next_ is already past the failed argument. With one hidden argument and next_ at 2, the
  // message says index 0.
  ThrowUnconvertedArgumentError(isolate_, next_ - 1 - hidden_, Argument(next_ - 1));
}

void ThrowMissingArgumentError(v8::Isolate* isolate, int index) {
  ThrowTypeError(isolate, "Missing argument at index " + std::to_string(index));
}

void ThrowUnconvertedArgumentError(v8::Isolate* isolate, int index, v8::Local<v8::Value> value) {
  ThrowTypeError(isolate, "Argument at index " + std::to_string(index) + " could not be converted from " +
                              DescribeType(isolate, value));
}

}  // namespace gin
