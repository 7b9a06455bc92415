/*
 * Turns a script value into a self-contained byte vector and back, using V8's serializer with a
 * delegate that shapes the clone errors. Both directions start with the header, which must be
 * written and read before the value.
 */
#include "engine/renderer/web/serialized_script_value.h"

#include <cstdlib>
#include <utility>

#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

constexpr char kDataCloneErrorName[] = "DataCloneError";

class CloneDelegate : public v8::ValueSerializer::Delegate {
 public:
  explicit CloneDelegate(v8::Isolate* isolate) : isolate_(isolate) {}

  void ThrowDataCloneError(v8::Local<v8::String> message) override {
    v8::Local<v8::Context> context = isolate_->GetCurrentContext();
    // A plain Error whose name is replaced, so scripts can tell it by `error.name`.
    v8::Local<v8::Value> error = v8::Exception::Error(message);
    error.As<v8::Object>()
        ->Set(context, ScriptText(isolate_, "name"), ScriptText(isolate_, kDataCloneErrorName))
        .Check();
    isolate_->ThrowException(error);
  }

 private:
  v8::Isolate* const isolate_;
};

}  // namespace

std::optional<std::vector<uint8_t>> SerializeScriptValue(v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
  v8::Isolate* isolate = context->GetIsolate();
  CloneDelegate delegate(isolate);
  v8::ValueSerializer serializer(isolate, &delegate);
  serializer.WriteHeader();
  // On failure the exception stays pending in the isolate for the caller.
  if (!serializer.WriteValue(context, value).FromMaybe(false)) return std::nullopt;
  // Release hands over the buffer, so it is copied and then freed here.
  std::pair<uint8_t*, size_t> buffer = serializer.Release();
  std::vector<uint8_t> bytes(buffer.first, buffer.first + buffer.second);
  // The serializer's buffer comes from its delegate's allocator, which is the C library's by default.
  std::free(buffer.first);
  return bytes;
}

v8::MaybeLocal<v8::Value> DeserializeScriptValue(v8::Local<v8::Context> context, const std::vector<uint8_t>& bytes) {
  v8::Isolate* isolate = context->GetIsolate();
  // Handles made while reading go with this scope; only the escaped result outlives it.
  v8::EscapableHandleScope scope(isolate);
  v8::ValueDeserializer deserializer(isolate, bytes.data(), bytes.size());
  if (!deserializer.ReadHeader(context).FromMaybe(false)) return {};
  v8::Local<v8::Value> value;
  if (!deserializer.ReadValue(context).ToLocal(&value)) return {};
  return scope.Escape(value);
}

}  // namespace web
