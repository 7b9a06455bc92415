#include "engine/content/common/script_value_converter.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace content {

namespace {

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

v8::Local<v8::String> NewString(v8::Isolate* isolate, std::string_view text,
                                v8::NewStringType type = v8::NewStringType::kNormal) {
  v8::Local<v8::String> result;
  const int length = static_cast<int>(text.size());
  // ASCII is its own one-byte form: no UTF-8 decoding.
  bool made = IsAscii(text)
                  ? v8::String::NewFromOneByte(isolate, reinterpret_cast<const uint8_t*>(text.data()), type, length)
                        .ToLocal(&result)
                  : v8::String::NewFromUtf8(isolate, text.data(), type, length).ToLocal(&result);
  return made ? result : v8::Local<v8::String>();
}

// One conversion towards script. Keys are internalized, so that objects made with the same keys in the same
// order share their shape; each distinct key is made once per conversion.
class ToScriptConversion {
 public:
  explicit ToScriptConversion(v8::Local<v8::Context> context) : context_(context), isolate_(context->GetIsolate()) {}

  v8::Local<v8::Value> Convert(const base::Value& value) {
    switch (value.type()) {
      case base::Value::Type::NONE:
        return v8::Null(isolate_);
      case base::Value::Type::BOOLEAN:
        return v8::Boolean::New(isolate_, value.GetBool());
      case base::Value::Type::INTEGER:
        return v8::Integer::New(isolate_, value.GetInt());
      case base::Value::Type::DOUBLE:
        return v8::Number::New(isolate_, value.GetDouble());
      case base::Value::Type::STRING:
        return NewString(isolate_, value.GetString());
      case base::Value::Type::BINARY:
        return BlobToScript(value.GetBlob());
      case base::Value::Type::DICT:
        return ConvertDict(value.GetDict());
      case base::Value::Type::LIST:
        return ConvertList(value.GetList());
    }
    return {};
  }

  v8::Local<v8::Value> ConvertDict(const base::Value::Dict& dict) {
    v8::EscapableHandleScope scope(isolate_);
    v8::Local<v8::Object> object = v8::Object::New(isolate_);
    for (const auto& [key, value] : dict) {
      v8::Local<v8::String> name = Key(key);
      v8::Local<v8::Value> converted = Convert(value);
      if (name.IsEmpty() || converted.IsEmpty() ||
          !object->CreateDataProperty(context_, name, converted).FromMaybe(false)) {
        return {};
      }
    }
    return scope.Escape(object);
  }

 private:
  v8::Local<v8::Value> ConvertList(const base::Value::List& list) {
    v8::EscapableHandleScope scope(isolate_);
    v8::Local<v8::Array> array = v8::Array::New(isolate_, static_cast<int>(list.size()));
    uint32_t index = 0;
    for (const base::Value& element : list) {
      v8::Local<v8::Value> converted = Convert(element);
      if (converted.IsEmpty() || !array->CreateDataProperty(context_, index++, converted).FromMaybe(false)) return {};
    }
    return scope.Escape(array);
  }

  v8::Local<v8::Value> BlobToScript(const base::Value::BlobStorage& blob) {
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate_, blob.size());
    if (!blob.empty()) std::memcpy(buffer->GetBackingStore()->Data(), blob.data(), blob.size());
    return buffer;
  }

  v8::Local<v8::String> Key(const std::string& key) {
    auto found = keys_.find(key);
    if (found != keys_.end()) return found->second.Get(isolate_);
    v8::Local<v8::String> name = NewString(isolate_, key, v8::NewStringType::kInternalized);
    if (!name.IsEmpty()) keys_.emplace(key, v8::Global<v8::String>(isolate_, name));
    return name;
  }

  v8::Local<v8::Context> context_;
  v8::Isolate* isolate_;
  // Views of the keys of the value being converted, which outlives the conversion.
  std::unordered_map<std::string_view, v8::Global<v8::String>> keys_;
};

std::string StringToUtf8(v8::Isolate* isolate, v8::Local<v8::String> text) {
  // One pass into room for the longest encoding (three bytes per UTF-16 unit), then trimmed.
  std::string result;
  result.resize(static_cast<size_t>(text->Length()) * 3);
  int written = text->WriteUtf8(isolate, result.data(), static_cast<int>(result.size()), nullptr,
                                v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
  result.resize(static_cast<size_t>(written));
  return result;
}

// One conversion from script: the objects on the path from the top value to the one being converted, to
// refuse cycles.
class FromScriptConversion {
 public:
  explicit FromScriptConversion(v8::Local<v8::Context> context) : context_(context), isolate_(context->GetIsolate()) {}

  // What a value inside a list or dictionary becomes.
  enum class Outcome { kValue, kSkipped, kFailed };

  Outcome Convert(v8::Local<v8::Value> value, base::Value* out) {
    if (value->IsNull()) {
      *out = base::Value();
      return Outcome::kValue;
    }
    if (value->IsBoolean()) {
      *out = base::Value(value.As<v8::Boolean>()->Value());
      return Outcome::kValue;
    }
    if (value->IsInt32()) {
      *out = base::Value(value.As<v8::Int32>()->Value());
      return Outcome::kValue;
    }
    if (value->IsNumber()) {
      double number = value.As<v8::Number>()->Value();
      *out = std::isfinite(number) ? base::Value(number) : base::Value();
      return Outcome::kValue;
    }
    if (value->IsString()) {
      *out = base::Value(StringToUtf8(isolate_, value.As<v8::String>()));
      return Outcome::kValue;
    }
    if (value->IsUndefined() || value->IsFunction() || value->IsSymbol() || value->IsBigInt() || !value->IsObject()) {
      return Outcome::kSkipped;
    }
    if (value->IsArrayBuffer()) {
      std::shared_ptr<v8::BackingStore> store = value.As<v8::ArrayBuffer>()->GetBackingStore();
      const uint8_t* bytes = static_cast<const uint8_t*>(store->Data());
      *out = base::Value(base::Value::BlobStorage(bytes, bytes + store->ByteLength()));
      return Outcome::kValue;
    }
    if (value->IsArrayBufferView()) {
      v8::Local<v8::ArrayBufferView> view = value.As<v8::ArrayBufferView>();
      base::Value::BlobStorage bytes(view->ByteLength());
      if (!bytes.empty()) view->CopyContents(bytes.data(), bytes.size());
      *out = base::Value(std::move(bytes));
      return Outcome::kValue;
    }

    v8::Local<v8::Object> object = value.As<v8::Object>();
    if (ancestors_.size() >= static_cast<size_t>(ScriptValueConverter::kMaxDepth)) return Outcome::kFailed;
    for (v8::Local<v8::Object> ancestor : ancestors_) {
      if (ancestor == object) return Outcome::kFailed;
    }
    ancestors_.push_back(object);
    bool converted = value->IsArray() ? ConvertArray(object.As<v8::Array>(), out) : ConvertObject(object, out);
    ancestors_.pop_back();
    return converted ? Outcome::kValue : Outcome::kFailed;
  }

 private:
  bool ConvertArray(v8::Local<v8::Array> array, base::Value* out) {
    v8::HandleScope scope(isolate_);
    base::Value::List list;
    uint32_t length = array->Length();
    list.reserve(length);
    for (uint32_t i = 0; i < length; ++i) {
      v8::Local<v8::Value> element;
      if (!array->Get(context_, i).ToLocal(&element)) return false;
      base::Value converted;
      Outcome outcome = Convert(element, &converted);
      if (outcome == Outcome::kFailed) return false;
      list.Append(std::move(converted));  // a skipped element holds its place as none
    }
    *out = base::Value(std::move(list));
    return true;
  }

  bool ConvertObject(v8::Local<v8::Object> object, base::Value* out) {
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Array> keys;
    if (!object
             ->GetOwnPropertyNames(context_, static_cast<v8::PropertyFilter>(v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
                                   v8::KeyConversionMode::kConvertToString)
             .ToLocal(&keys)) {
      return false;
    }
    base::Value::Dict dict;
    uint32_t count = keys->Length();
    for (uint32_t i = 0; i < count; ++i) {
      v8::Local<v8::Value> key;
      v8::Local<v8::Value> element;
      if (!keys->Get(context_, i).ToLocal(&key) || !key->IsString()) return false;
      if (!object->Get(context_, key).ToLocal(&element)) return false;
      base::Value converted;
      Outcome outcome = Convert(element, &converted);
      if (outcome == Outcome::kFailed) return false;
      if (outcome == Outcome::kSkipped) continue;
      dict.Set(StringToUtf8(isolate_, key.As<v8::String>()), std::move(converted));
    }
    *out = base::Value(std::move(dict));
    return true;
  }

  v8::Local<v8::Context> context_;
  v8::Isolate* isolate_;
  std::vector<v8::Local<v8::Object>> ancestors_;
};

}  // namespace

v8::Local<v8::Value> ScriptValueConverter::ToScript(const base::Value& value, v8::Local<v8::Context> context) const {
  return ToScriptConversion(context).Convert(value);
}

v8::Local<v8::Value> ScriptValueConverter::ToScript(const base::Value::Dict& dict,
                                                    v8::Local<v8::Context> context) const {
  return ToScriptConversion(context).ConvertDict(dict);
}

std::optional<base::Value> ScriptValueConverter::FromScript(v8::Local<v8::Value> value,
                                                            v8::Local<v8::Context> context) const {
  if (value.IsEmpty()) return std::nullopt;
  // A throwing getter or proxy trap fails the conversion; its exception must not reach the caller's script.
  v8::TryCatch try_catch(context->GetIsolate());
  FromScriptConversion conversion(context);
  base::Value result;
  if (conversion.Convert(value, &result) != FromScriptConversion::Outcome::kValue) return std::nullopt;
  return result;
}

}  // namespace content
