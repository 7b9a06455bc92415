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

Arguments::Arguments(const v8::FunctionCallbackInfo<v8::Value>& info)
    : isolate_(info.GetIsolate()), function_info_(&info), return_value_(info.GetReturnValue()) {}

Arguments::Arguments(const v8::PropertyCallbackInfo<v8::Value>& info)
    : isolate_(info.GetIsolate()), property_info_(&info), return_value_(info.GetReturnValue()) {}

int Arguments::Length() const { return function_info_ ? function_info_->Length() : 0; }

v8::Local<v8::Value> Arguments::Argument(int index) const {
  // FunctionCallbackInfo already answers undefined past the end, but not below 0.
  if (!function_info_ || index < 0) return v8::Undefined(isolate_);
  return (*function_info_)[index];
}

v8::Local<v8::Object> Arguments::GetHolder() const {
  return function_info_ ? function_info_->Holder() : property_info_->Holder();
}

v8::Local<v8::Object> Arguments::GetThis() const {
  return function_info_ ? function_info_->This() : property_info_->This();
}

v8::Local<v8::Value> Arguments::GetData() const {
  return function_info_ ? function_info_->Data() : property_info_->Data();
}

bool Arguments::IsConstructCall() const { return function_info_ && function_info_->IsConstructCall(); }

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
