/*
 * Turns a renderer's preconnect hint into an event on the session of the frame's profile.
 * BindReceiver makes one receiver per pipe, and each Preconnect message on that pipe looks up the
 * session and emits. The result of the emission is not used, so preventing the default changes
 * nothing here.
 */
#include "src/browser/net/network_hints_handler.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/simple_network_hints_handler.h"
#include "engine/ipc/self_owned_receiver.h"
#include "engine/net/origin.h"
#include "src/binding/event_emission.h"
#include "src/binding/locker.h"
#include "src/browser/session/api/session.h"
#include "src/browser/session/session_context.h"

namespace browser {
namespace {

constexpr char kWarmConnectionEvent[] = "warm-connection";

// Overrides Preconnect alone; other hints keep the engine handler's behaviour.
class PreconnectHintReceiver : public content::SimpleNetworkHintsHandler {
 public:
  PreconnectHintReceiver(int process_id, int routing_id, SessionContext* profile)
      : SimpleNetworkHintsHandler(process_id, routing_id), profile_(profile) {}

  // The session is looked up for each hint instead of being stored, and a hint without one is
  // dropped. A path or query in the URL does not reach the listener, which gets a text ending in
  // the added slash.
  void Preconnect(net::Url origin, bool allow_credentials) override {
    api::Session* session = profile_ ? api::Session::FromBrowserContext(profile_) : nullptr;
    if (!session) return;
    // The origin only: scheme, host and port.
    const std::string url = net::Origin::Create(origin).Serialize() + "/";
    // The session's isolate is the thread's own.
    v8::Isolate* isolate = v8::Isolate::TryGetCurrent();
    if (!isolate) return;
    binding::Locker locker(isolate);
    binding::EmitPreventableEventInWrapperContext(isolate, session, kWarmConnectionEvent, url, allow_credentials);
  }

 private:
  // The frame's profile; profiles outlive their frames' pipes.
  SessionContext* const profile_;
};

}  // namespace

// static
void NetworkHintsHandler::BindReceiver(content::RenderFrameHost* frame,
                                       ipc::PendingReceiver<content::NetworkHints> receiver) {
  // On this return the pending receiver goes out of scope, which closes the pipe.
  content::RenderProcessHost* process = frame->GetProcess();
  if (!process) return;
  // The pipe owns the handler and deletes it on disconnect, so no pointer to it is kept here.
  ipc::MakeSelfOwnedReceiver<content::NetworkHints>(
      std::make_unique<PreconnectHintReceiver>(process->GetID(), frame->GetRoutingID(),
                                               SessionContext::FromBrowserContext(process->GetBrowserContext())),
      std::move(receiver));
}

}  // namespace browser
