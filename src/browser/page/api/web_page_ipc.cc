// A page's messages from its renderer's frames as the page's internal events; invokes and synchronous
// messages carry the channel of their one answer.

#include <utility>

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "src/binding/structured_clone.h"
#include "src/browser/page/api/ipc_reply_channel.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_event_names.h"
#include "src/common/api/message_port.h"

namespace api {

// Turns messages from renderer frames into events on the page's script object and sees that
// replies are not left hanging. Plain messages, invokes and synchronous messages share
// EmitIpcEvent, while posted and host messages emit for themselves and take no reply. Both ways
// enter the wrapper's context first and then have CreateIpcEvent build the event, with the
// sender's ids and, where a reply is expected, a reply channel. Channels still open are listed in
// pending_replies_ with their sender, so that they can be answered with an error when the page or
// that sender goes.
gin::Handle<binding::EventObject> WebPage::CreateIpcEvent(content::RenderFrameHost* sender,
                                                          IpcReplyChannel::ReplyCallback reply) {
  // Without a script object nobody could answer, so the reply is given its error at once and the
  // caller gets an empty handle.
  if (GetWrapper().IsEmpty()) {
    if (reply) IpcReplyChannel::AnswerWithError(isolate_, std::move(reply), kPageGoneError);
    return {};
  }
  gin::Handle<binding::EventObject> event = binding::EventObject::Create(isolate_);
  if (event.IsEmpty()) {
    if (reply) IpcReplyChannel::AnswerWithError(isolate_, std::move(reply), kPageGoneError);
    return {};
  }
  binding::Dictionary details(isolate_, event.ToV8().As<v8::Object>());
  if (reply) {
    // The channel takes over the callback. The pending list keeps just a weak pointer to the
    // channel, so being listed does not keep it alive.
    auto [channel_object, channel] = IpcReplyChannel::Create(isolate_, std::move(reply));
    if (channel) {
      details.Set(page_events::kIpcReplyChannelKey, channel_object);
      // Answered with the never-answered error when the page or the sender's pipe goes first.
      pending_replies_.push_back(
          {channel->GetWeakPtr(), sender ? sender->GetGlobalId() : content::GlobalRenderFrameHostId()});
    }
  }
  // With no sender the event carries neither id. With a sender but no process, the process id is
  // -1.
  if (sender) {
    details.Set(page_events::kIpcFrameIdKey, static_cast<int32_t>(sender->GetRoutingID()));
    details.Set(page_events::kIpcProcessIdKey,
                static_cast<int32_t>(sender->GetProcess() ? sender->GetProcess()->GetID() : -1));
  }
  return event;
}

// Returns whether a listener prevented the event's default, and false as well when no event could
// be emitted.
bool WebPage::EmitIpcEvent(std::string_view name, content::RenderFrameHost* sender,
                           IpcReplyChannel::ReplyCallback reply, bool internal, const std::string& channel,
                           const ipc::CloneableMessage& message) {
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) {
    if (reply) IpcReplyChannel::AnswerWithError(isolate_, std::move(reply), kPageGoneError);
    return false;
  }
  // Answered channels leave the list of pending ones.
  std::erase_if(pending_replies_,
                [](const PendingReply& pending) { return !pending.channel || pending.channel->answered(); });
  // From here the reply belongs to CreateIpcEvent, which answers it on its own failures, so an
  // empty event needs nothing more than a return.
  gin::Handle<binding::EventObject> event = CreateIpcEvent(sender, std::move(reply));
  if (event.IsEmpty()) return false;
  v8::Local<v8::Value> arguments = binding::DeserializeValue(isolate_, message);
  binding::EmitEvent(isolate_, scope.wrapper(), name, event.ToV8(), internal, channel, arguments);
  return event->IsDefaultPrevented();
}

// The empty reply means that no channel is made and listeners have nothing to answer.
void WebPage::OnIpcMessage(bool internal, const std::string& channel, ipc::CloneableMessage message,
                           content::RenderFrameHost* sender) {
  EmitIpcEvent(page_events::kIpcMessage, sender, {}, internal, channel, message);
}

void WebPage::OnIpcInvoke(bool internal, const std::string& channel, ipc::CloneableMessage message,
                          IpcReplyChannel::ReplyCallback reply, content::RenderFrameHost* sender) {
  EmitIpcEvent(page_events::kIpcInvoke, sender, std::move(reply), internal, channel, message);
}

// Differs from an invoke just in the event's name; the reply takes the same path.
void WebPage::OnIpcMessageSync(bool internal, const std::string& channel, ipc::CloneableMessage message,
                               IpcReplyChannel::ReplyCallback reply, content::RenderFrameHost* sender) {
  EmitIpcEvent(page_events::kIpcMessageSync, sender, std::move(reply), internal, channel, message);
}

// Ports travel with the message, so they are turned into script objects here and handed to
// listeners as a separate last argument.
void WebPage::OnIpcPostMessage(const std::string& channel, ipc::TransferableMessage message,
                               content::RenderFrameHost* sender) {
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return;
  MessagePort::PortChannelList channels;
  // The descriptors are moved, not copied: each port has one owner, and after this loop the
  // message no longer holds them.
  for (ipc::MessagePortDescriptor& port : message.ports) channels.emplace_back(std::move(port));
  MessagePort::MessagePortList ports = MessagePort::EntanglePorts(isolate_, channels);
  v8::Local<v8::Value> value = binding::DeserializeValue(isolate_, message);
  std::vector<v8::Local<v8::Value>> port_objects;
  for (auto& [object, port] : ports) {
    // One port without an object empties the whole list. If the second of three fails, listeners
    // get no ports rather than a list whose positions no longer match the sender's.
    if (object.IsEmpty()) {
      port_objects.clear();
      break;
    }
    port_objects.push_back(object);
  }
  gin::Handle<binding::EventObject> event = CreateIpcEvent(sender, {});
  if (event.IsEmpty()) return;
  binding::EmitEvent(isolate_, scope.wrapper(), page_events::kIpcPostMessage, event.ToV8(), false, channel, value,
                     port_objects);
}

void WebPage::OnIpcMessageHost(const std::string& channel, ipc::CloneableMessage message,
                               content::RenderFrameHost* sender) {
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return;
  gin::Handle<binding::EventObject> event = CreateIpcEvent(sender, {});
  if (event.IsEmpty()) return;
  // Unlike the other messages, this event has no internal flag: the channel comes directly after
  // the event.
  binding::EmitEvent(isolate_, scope.wrapper(), page_events::kIpcMessageHost, event.ToV8(), channel,
                     binding::DeserializeValue(isolate_, message));
}

// The list is moved to a local before any reply is sent, so code that runs during a reply can
// change pending_replies_ without disturbing this loop. A channel that is already gone is skipped.
void WebPage::AnswerPendingReplies() {
  std::vector<PendingReply> pending = std::move(pending_replies_);
  for (const PendingReply& reply : pending) {
    if (reply.channel) reply.channel->ReplyWithError(kNeverAnsweredError);
  }
}

// Works in two passes. Matching entries are first moved out, and only then answered, because a
// reply that touched pending_replies_ during the erase would corrupt it. With entries from senders
// A, B and A, the loss of A answers two and leaves B's pending.
void WebPage::OnIpcSenderGone(const content::GlobalRenderFrameHostId& sender) {
  std::vector<PendingReply> gone;
  std::erase_if(pending_replies_, [&](PendingReply& pending) {
    if (pending.sender != sender) return false;
    gone.push_back(std::move(pending));
    return true;
  });
  for (const PendingReply& reply : gone) {
    if (reply.channel) reply.channel->ReplyWithError(kNeverAnsweredError);
  }
}

}  // namespace api
