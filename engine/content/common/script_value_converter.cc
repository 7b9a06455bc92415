#include "engine/content/common/script_value_converter.h"

#include <v8-value-serializer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/memory/byte_buffer_pool.h"
#include "engine/content/common/script_value_wire_reader.h"
#include "engine/content/common/script_value_wire_writer.h"

namespace content {

namespace {

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

v8::Local<v8::String> NewString(v8::Isolate* isolate, std::string_view text) {
  constexpr v8::NewStringType type = v8::NewStringType::kNormal;
  v8::Local<v8::String> result;
  const int length = static_cast<int>(text.size());
  // ASCII is its own one-byte form: no UTF-8 decoding.
  bool made = IsAscii(text)
                  ? v8::String::NewFromOneByte(isolate, reinterpret_cast<const uint8_t*>(text.data()), type, length)
                        .ToLocal(&result)
                  : v8::String::NewFromUtf8(isolate, text.data(), type, length).ToLocal(&result);
  return made ? result : v8::Local<v8::String>();
}

v8::Local<v8::Value> ScalarToScript(v8::Isolate* isolate, const base::Value& value) {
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
      return NewString(isolate, value.GetString());
    case base::Value::Type::BINARY: {
      const base::Value::BlobStorage& blob = value.GetBlob();
      v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, blob.size());
      if (!blob.empty()) std::memcpy(buffer->GetBackingStore()->Data(), blob.data(), blob.size());
      return buffer;
    }
    case base::Value::Type::DICT:
    case base::Value::Type::LIST:
      break;
  }
  return {};
}

// Objects and arrays are written in the engine's serialization format and read back by its deserializer
// (see script_value_wire_writer.h).
v8::Local<v8::Value> ContainerToScript(const std::vector<uint8_t>& bytes, v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  v8::TryCatch try_catch(isolate);
  v8::ValueDeserializer deserializer(isolate, bytes.data(), bytes.size());
  v8::Local<v8::Value> result;
  if (!deserializer.ReadHeader(context).FromMaybe(false) || !deserializer.ReadValue(context).ToLocal(&result)) {
    // Too long a string, too deep a nesting: nothing is made. A terminating isolate stays terminating.
    if (try_catch.HasTerminated()) try_catch.ReThrow();
    return {};
  }
  return scope.Escape(result);
}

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
    dict.reserve(count);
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

// Serializes `value` with the engine's serializer and reads the generic value from its bytes (see
// script_value_wire_reader.h). Unsupported when the serializer refuses something the walk converts (a
// function, a symbol, a proxy, a wrapped native object, ...) or the reader leaves something to the walk;
// failed when script run by the serializer (a getter) threw, which the walk would run into as well.
class SerializedRead final : public v8::ValueSerializer::Delegate {
 public:
  explicit SerializedRead(v8::Isolate* isolate) : isolate_(isolate) {}
  ~SerializedRead() override { base::ByteBufferPool::Recycle(std::move(buffer_)); }

  WireReadResult Read(v8::Local<v8::Value> value, v8::Local<v8::Context> context, base::Value* out,
                      bool* script_threw) {
    v8::ValueSerializer serializer(isolate_, this);
    serializer.WriteHeader();
    if (!serializer.WriteValue(context, value).FromMaybe(false)) {
      *script_threw = !refused_;
      return WireReadResult::kUnsupported;
    }
    // The bytes stay in the buffer below, which outlives the read.
    std::pair<uint8_t*, size_t> bytes = serializer.Release();
    return ReadScriptWireValue({bytes.first, bytes.second}, ScriptValueConverter::kMaxDepth, out);
  }

  // A large value's bytes go into a kept buffer: a fresh one would be faulted in page by page on every
  // conversion.
  void* ReallocateBufferMemory(void* /*old_buffer*/, size_t size, size_t* actual_size) override {
    return base::ByteBufferPool::Grow(&buffer_, size, actual_size);
  }
  void FreeBufferMemory(void* /*buffer*/) override { buffer_.clear(); }

  void ThrowDataCloneError(v8::Local<v8::String> message) override { Refuse(); }
  v8::Maybe<bool> WriteHostObject(v8::Isolate* isolate, v8::Local<v8::Object> object) override {
    Refuse();
    return v8::Nothing<bool>();
  }
  v8::Maybe<uint32_t> GetSharedArrayBufferId(v8::Isolate* isolate,
                                             v8::Local<v8::SharedArrayBuffer> shared_array_buffer) override {
    Refuse();
    return v8::Nothing<uint32_t>();
  }

 private:
  // The serializer expects an exception once it has been refused; the caller's try-catch takes it.
  void Refuse() {
    refused_ = true;
    isolate_->ThrowException(v8::Null(isolate_));
  }

  v8::Isolate* const isolate_;
  bool refused_ = false;
  std::vector<uint8_t> buffer_;
};

}  // namespace

v8::Local<v8::Value> ScriptValueConverter::ToScript(const base::Value& value, v8::Local<v8::Context> context) const {
  if (!value.is_dict() && !value.is_list()) return ScalarToScript(context->GetIsolate(), value);
  return ContainerToScript(WriteScriptWireValue(value), context);
}

v8::Local<v8::Value> ScriptValueConverter::ToScript(const base::Value::Dict& dict,
                                                    v8::Local<v8::Context> context) const {
  return ContainerToScript(WriteScriptWireValue(dict), context);
}

std::optional<base::Value> ScriptValueConverter::FromScript(v8::Local<v8::Value> value,
                                                            v8::Local<v8::Context> context) const {
  if (value.IsEmpty()) return std::nullopt;
  // A throwing getter or proxy trap fails the conversion; its exception must not reach the caller's script.
  v8::Isolate* isolate = context->GetIsolate();
  v8::TryCatch try_catch(isolate);
  base::Value result;
  // Objects and arrays go through the engine's native walk first; the walk here takes what it leaves.
  if (value->IsObject()) {
    bool script_threw = false;
    switch (SerializedRead(isolate).Read(value, context, &result, &script_threw)) {
      case WireReadResult::kValue:
        return result;
      case WireReadResult::kTooDeep:
        return std::nullopt;
      case WireReadResult::kUnsupported:
        if (script_threw || try_catch.HasTerminated()) return std::nullopt;
        try_catch.Reset();
        break;
    }
  }
  FromScriptConversion conversion(context);
  if (conversion.Convert(value, &result) != FromScriptConversion::Outcome::kValue) return std::nullopt;
  return result;
}

}  // namespace content
