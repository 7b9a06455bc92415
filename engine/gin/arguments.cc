#include "engine/gin/arguments.h"

#include <string>

#include "engine/gin/errors.h"

namespace gin {
namespace {

std::string DescribeType(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (value->IsNull()) return "null";
  if (value->IsArray()) return "array";
  return V8ToString(isolate, value->TypeOf(isolate));
}

}  // namespace

void Arguments::ThrowError() const {
  if (insufficient_arguments_) {
    return ThrowTypeError(isolate_, "Missing argument at index " + std::to_string(next_ - hidden_));
  }
  if (next_ == 0) return ThrowTypeError(isolate_, "Invalid arguments");
  int index = next_ - 1;
  ThrowTypeError(isolate_, "Argument at index " + std::to_string(index - hidden_) + " could not be converted from " +
                               DescribeType(isolate_, Argument(index)));
}

}  // namespace gin
