#include "src/binding/value_converter.h"

#include <cstring>
#include <string>

#include "engine/gin/converter.h"

namespace binding {

namespace {

v8::Local<v8::Value> ListToScript(v8::Isolate* isolate, const base::Value::List& list) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(list.size()));
  uint32_t index = 0;
  for (const base::Value& element : list) {
    v8::Local<v8::Value> converted = Converter<base::Value>::ToScript(isolate, element);
    if (converted.IsEmpty() || !array->CreateDataProperty(context, index++, converted).FromMaybe(false)) return {};
  }
  return scope.Escape(array);
}

v8::Local<v8::Value> BlobToScript(v8::Isolate* isolate, const base::Value::BlobStorage& blob) {
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, blob.size());
  if (!blob.empty()) std::memcpy(buffer->GetBackingStore()->Data(), blob.data(), blob.size());
  return buffer;
}

}  // namespace

v8::Local<v8::Value> Converter<base::Value>::ToScript(v8::Isolate* isolate, const base::Value& value) {
  switch (value.type()) {
    case base::Value::Type::NONE:
      return v8::Null(isolate);
    case base::Value::Type::BOOLEAN:
      return v8::Boolean::New(isolate, value.GetBool());
    case base::Value::Type::INTEGER:
      return v8::Integer::New(isolate, value.GetInt());
    case base::Value::Type::DOUBLE:
      return v8::Number::New(isolate, value.GetDouble());
    case base::Value::Type::STRING:
      return gin::StringToV8(isolate, value.GetString());
    case base::Value::Type::BINARY:
      return BlobToScript(isolate, value.GetBlob());
    case base::Value::Type::DICT:
      return Converter<base::Value::Dict>::ToScript(isolate, value.GetDict());
    case base::Value::Type::LIST:
      return ListToScript(isolate, value.GetList());
  }
  return {};
}

v8::Local<v8::Value> Converter<base::Value::Dict>::ToScript(v8::Isolate* isolate, const base::Value::Dict& dict) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  for (const auto& [key, value] : dict) {
    v8::Local<v8::String> name = gin::StringToV8(isolate, key);
    v8::Local<v8::Value> converted = Converter<base::Value>::ToScript(isolate, value);
    if (name.IsEmpty() || converted.IsEmpty() ||
        !object->CreateDataProperty(context, name, converted).FromMaybe(false)) {
      return {};
    }
  }
  return scope.Escape(object);
}

}  // namespace binding
