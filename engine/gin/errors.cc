#include "engine/gin/errors.h"

#include "engine/gin/converter.h"

namespace gin {
namespace {

v8::Local<v8::String> MessageText(v8::Isolate* isolate, std::string_view message) {
  // A message too long for a script string still raises an exception, only without its text.
  v8::Local<v8::String> text = StringToV8(isolate, message);
  return text.IsEmpty() ? v8::String::Empty(isolate) : text;
}

}  // namespace

void ThrowError(v8::Isolate* isolate, std::string_view message) {
  v8::HandleScope scope(isolate);
  isolate->ThrowException(v8::Exception::Error(MessageText(isolate, message)));
}

void ThrowTypeError(v8::Isolate* isolate, std::string_view message) {
  v8::HandleScope scope(isolate);
  isolate->ThrowException(v8::Exception::TypeError(MessageText(isolate, message)));
}

void ThrowRangeError(v8::Isolate* isolate, std::string_view message) {
  v8::HandleScope scope(isolate);
  isolate->ThrowException(v8::Exception::RangeError(MessageText(isolate, message)));
}

}  // namespace gin
