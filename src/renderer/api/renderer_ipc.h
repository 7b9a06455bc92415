#pragma once

// A page frame's end of the messages its scripts send to the main process: the one export ("ipc") of the
// renderer's IPC module, bound to the frame and the context the module was loaded in.
//
//   ipc.send(internal, channel, value);                // one-way
//   ipc.sendSync(internal, channel, value);            // the main process's reply, or null
//   ipc.sendToHost(channel, value);                    // to the page that embeds this guest page
//   ipc.invoke(internal, channel, value);              // a promise of the reply's value
//   ipc.postMessage(channel, message[, transfer]);     // with message ports
//
// Every value is structured-cloned and goes through the frame's BrowserApi connection. Once the frame is
// destroyed or the context the object was made in is released, the connection is closed for good and every
// method throws. An invoke always settles: with the value of the reply's record, or with an Error of the reason
// the record gives instead, or when no reply can come (the main process dropped it, the connection closed, the
// frame or the context went). While an invoke waits the object
// keeps its own script wrapper alive.
//
// Renderer main thread only.

#include <v8.h>

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/memory/weak_ptr.h"
#include "engine/gin/handle.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/remote.h"
#include "engine/renderer/web/frame_observer.h"
#include "src/binding/call_arguments.h"
#include "src/binding/error_raiser.h"
#include "src/binding/promise.h"
#include "src/common/page_ipc/browser_api.h"

namespace web {
class Frame;
}

namespace api {

// The module's one export and the texts of its errors (recorded in docs/api.md).
inline constexpr char kIpcExport[] = "ipc";
inline constexpr char kRendererIpcTypeName[] = "RendererIpc";
inline constexpr char kIpcUnboundMessage[] = "The frame or context of this IPC object went";
inline constexpr char kInvokeNoReplyMessage[] = "The main process gave no reply to the invoke";

class RendererIpc : public gin::Wrappable<RendererIpc>, public web::FrameObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // Made in `context` (the isolate's current one), observing `frame`; an invalid `browser_api` gives an object
  // that is unbound from the start.
  static gin::Handle<RendererIpc> Create(v8::Isolate* isolate, web::Frame& frame, v8::Local<v8::Context> context,
                                         ipc::PendingRemote<page_ipc::BrowserApi> browser_api);

  RendererIpc(const RendererIpc&) = delete;
  RendererIpc& operator=(const RendererIpc&) = delete;
  ~RendererIpc() override;

  bool is_bound() const { return browser_api_.is_bound(); }

  // Script members.
  void Send(v8::Isolate* isolate, binding::ErrorRaiser errors, bool internal, const std::string& channel,
            v8::Local<v8::Value> value);
  v8::Local<v8::Value> SendSync(v8::Isolate* isolate, binding::ErrorRaiser errors, bool internal,
                                const std::string& channel, v8::Local<v8::Value> value);
  void SendToHost(v8::Isolate* isolate, binding::ErrorRaiser errors, const std::string& channel,
                  v8::Local<v8::Value> value);
  v8::Local<v8::Value> Invoke(v8::Isolate* isolate, binding::ErrorRaiser errors, bool internal,
                              const std::string& channel, v8::Local<v8::Value> value);
  void PostMessage(v8::Isolate* isolate, binding::ErrorRaiser errors, const std::string& channel,
                   v8::Local<v8::Value> message, binding::CallArguments* args);

  // web::FrameObserver: the release of the creation context, or the frame's end, unbinds the object.
  void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) override;
  void OnFrameDestroyed() override;

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kRendererIpcTypeName; }

 private:
  class InvokeTicket;

  RendererIpc(v8::Isolate* isolate, web::Frame& frame, v8::Local<v8::Context> context,
              ipc::PendingRemote<page_ipc::BrowserApi> browser_api);

  // The common prologue: false, with the Error thrown, once unbound.
  bool CheckBound(const binding::ErrorRaiser& errors) const;
  // Closes the connection for good and rejects every waiting invoke.
  void Unbind();
  void OnInvokeReply(uint64_t id, ipc::CloneableMessage reply);
  void OnInvokeDropped(uint64_t id);
  void ReleaseWrapperWhenIdle();

  v8::Isolate* const isolate_;
  web::Frame* frame_;
  v8::Global<v8::Context> creation_context_;
  ipc::Remote<page_ipc::BrowserApi> browser_api_;
  std::map<uint64_t, binding::Promise<v8::Local<v8::Value>>> waiting_invokes_;
  uint64_t next_invoke_id_ = 1;
  v8::Global<v8::Object> keep_alive_;
  base::WeakPtrFactory<RendererIpc> weak_factory_{this};
};

// The module's initialiser: "ipc" on the exports, bound to the frame of `context` over the frame client's
// connection to the main process (unbound when the frame has none). In a context of no frame the exports stay
// empty.
void InitializeIpcModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module, v8::Local<v8::Context> context,
                         void* priv);

}  // namespace api
