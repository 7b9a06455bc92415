#pragma once

// How the renderer turns the values its pages and workers post (on message ports, to and from workers) into
// bytes and back. The embedder gives its structured-clone serializer, so that what a page posts reads the same
// in every process a port may reach (the main process, a utility child) and in every worker. Until one is
// given nothing can be posted: postMessage throws.
//
//   web::SetScriptMessageCodec(&codec);    // not owned; the embedder's, for the process's life
//   web::ScriptMessageCodec* codec = web::GetScriptMessageCodec();   // null when none was given
//
// The codec is set on the render thread before any worker starts, and then called on the render thread and
// on workers' threads, each time with the calling thread's isolate: it keeps no state of its own.

#include <v8.h>

#include "engine/ipc/cloneable_message.h"

namespace web {

class ScriptMessageCodec {
 public:
  virtual ~ScriptMessageCodec() = default;
  // True when `value` went into `message`; false, with the exception thrown into the isolate, when it cannot
  // be cloned.
  virtual bool Serialize(v8::Isolate* isolate, v8::Local<v8::Value> value, ipc::CloneableMessage* message) = 0;
  // The value in the isolate's current context; null when the bytes do not read. Never throws.
  virtual v8::Local<v8::Value> Deserialize(v8::Isolate* isolate, const ipc::CloneableMessage& message) = 0;
};

// Null removes it.
void SetScriptMessageCodec(ScriptMessageCodec* codec);
ScriptMessageCodec* GetScriptMessageCodec();

}  // namespace web
