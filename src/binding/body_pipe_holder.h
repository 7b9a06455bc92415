#pragma once

// Keeps the data-pipe getter of an upload element for a script that reads the body later: the upload-body
// converter puts the holder's id under "blobUUID" and the holder itself under "dataPipe"; the session's
// body-reading method finds the holder again by that id and reads the whole body into a byte buffer.
//
//   v8::Local<v8::Object> holder = binding::BodyPipeHolder::Create(isolate, std::move(getter));
//   ...
//   if (binding::BodyPipeHolder* found = binding::BodyPipeHolder::From(isolate, id))
//     return found->ReadAll(isolate);   // a promise of a Buffer
//
// Ids are successive decimal numbers, unique in the process. A holder stays findable, in its own isolate, while
// its script object lives. A holder is read once: the read takes the getter, and a second read rejects. Every failure
// (no getter, no pipe, a getter that fails, a pipe that closes before the announced size) rejects with
// kReadFailedMessage. Main thread only.

#include <v8.h>

#include <string>
#include <string_view>

#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/data_pipe_getter.h"

namespace binding {

class BodyPipeHolder : public gin::Wrappable<BodyPipeHolder> {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  static constexpr const char* kTypeName = "BodyPipeHolder";
  static constexpr std::string_view kReadFailedMessage = "Could not read the request body";

  // The script object of a new holder of `getter` (which may be invalid: reading then fails); empty when the
  // object cannot be made.
  static v8::Local<v8::Object> Create(v8::Isolate* isolate, ipc::PendingRemote<net::DataPipeGetter> getter);
  // The live holder registered under `id` in `isolate`, or null.
  static BodyPipeHolder* From(v8::Isolate* isolate, std::string_view id);

  ~BodyPipeHolder() override;

  // gin::Wrappable:
  const char* GetTypeName() override { return kTypeName; }

  const std::string& id() const { return id_; }

  v8::Local<v8::Promise> ReadAll(v8::Isolate* isolate);

 private:
  class Reader;

  explicit BodyPipeHolder(ipc::PendingRemote<net::DataPipeGetter> getter);

  const std::string id_;
  ipc::PendingRemote<net::DataPipeGetter> getter_;
};

}  // namespace binding
