/*
 * Turns script values into bytes and back with V8's ValueSerializer and ValueDeserializer,
 * registering itself as the codec when constructed. The destructor sets the codec to null and does
 * not restore an earlier one, so two instances should not overlap.
 */
#pragma once

// The script engine's own serializer as a renderer's message codec, as an embedder would give one; installed
// for the life of the object.

#include <v8.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/renderer/web/script_message_codec.h"

namespace web {

class EngineSerializerCodec : public ScriptMessageCodec {
 public:
  EngineSerializerCodec() { SetScriptMessageCodec(this); }
  ~EngineSerializerCodec() override { SetScriptMessageCodec(nullptr); }

  bool Serialize(v8::Isolate* isolate, v8::Local<v8::Value> value, ipc::CloneableMessage* message) override {
    v8::ValueSerializer serializer(isolate);
    serializer.WriteHeader();
    // An empty result, as when a value cannot be cloned, counts as failure. The message is written
    // only after this point and so stays untouched.
    if (!serializer.WriteValue(isolate->GetCurrentContext(), value).FromMaybe(false)) return false;
    // Release hands over a malloc-style buffer, which must be freed with free once copied.
    std::pair<uint8_t*, size_t> buffer = serializer.Release();
    message->TakeBytes(std::vector<uint8_t>(buffer.first, buffer.first + buffer.second));
    free(buffer.first);
    message->sender_token = ipc::ProcessSenderToken();
    return true;
  }
  v8::Local<v8::Value> Deserialize(v8::Isolate* isolate, const ipc::CloneableMessage& message) override {
    v8::ValueDeserializer deserializer(isolate, message.encoded_message.data(), message.encoded_message.size());
    v8::Local<v8::Value> value;
    // The header has to be read before the value. Unreadable bytes give null, just as a serialized
    // null does.
    if (!deserializer.ReadHeader(isolate->GetCurrentContext()).FromMaybe(false) ||
        !deserializer.ReadValue(isolate->GetCurrentContext()).ToLocal(&value)) {
      return v8::Null(isolate);
    }
    return value;
  }
};

}  // namespace web
