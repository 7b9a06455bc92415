#pragma once

// The renderer engine's message codec (engine/renderer/web/script_message_codec.h) over the runtime's
// structured-clone serializer, so that what a page posts on its ports or to its workers reads the same in the
// main process, in utility processes and in workers, native images included. The renderer client installs it
// for the process's life.

#include "engine/renderer/web/script_message_codec.h"

namespace renderer {

class StructuredCloneCodec final : public web::ScriptMessageCodec {
 public:
  bool Serialize(v8::Isolate* isolate, v8::Local<v8::Value> value, ipc::CloneableMessage* message) override;
  v8::Local<v8::Value> Deserialize(v8::Isolate* isolate, const ipc::CloneableMessage& message) override;
};

}  // namespace renderer
