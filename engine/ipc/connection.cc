/*
 * Carries many endpoints over one channel: outgoing calls become frames tagged with endpoint,
 * ordinal, flags and request id, and each incoming frame is routed to a reply handler, an
 * endpoint's client or the connection's own control messages on endpoint 0. Arrival order is kept
 * by two queues: `held_` for the whole connection, filled during a synchronous call or behind a
 * backlog, and `waiting` for an endpoint without a client. A protocol breach or a channel error
 * leads to End, which sets `ended_`; from then on sends and received frames are dropped. Clients
 * and handlers may re-enter or destroy the connection, so state is moved out before they are
 * called.
 */
#include "engine/ipc/connection.h"

#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/task_runner.h"

namespace ipc {
namespace {

// Ordinals of the connection's own messages on endpoint 0.
constexpr uint32_t kBindInterfaceOrdinal = 1;

void WriteCloseReason(PayloadWriter& writer, const std::optional<CloseReason>& reason) {
  writer.WriteBool(reason.has_value());
  if (!reason) return;
  writer.WriteUint32(reason->code);
  writer.WriteString(reason->description);
}

// Bytes left over after the reason make the close undecodable, even when the reason itself was
// read.
bool ReadCloseReason(PayloadReader& reader, std::optional<CloseReason>* reason) {
  bool has_reason;
  if (!reader.ReadBool(&has_reason)) return false;
  if (has_reason) {
    CloseReason read;
    if (!reader.ReadUint32(&read.code) || !reader.ReadString(&read.description)) return false;
    *reason = std::move(read);
  }
  return reader.AtEnd();
}

}  // namespace

// The runner is that of the sequence the request is dispatched on. A responder carried to another
// thread uses it to bring the answer back, since the connection is used on that sequence only.
Responder::Responder(base::WeakPtr<Connection> connection, uint32_t endpoint, uint64_t request_id)
    : connection_(std::move(connection)),
      connection_for_writers_(connection_.get()),
      runner_(base::SequencedTaskRunner::CurrentDefaultHandle::Get()),
      endpoint_(endpoint),
      request_id_(request_id) {}

// An unanswered request is reported as dropped, so the peer can discard its handler or end its
// synchronous wait instead of waiting for a reply that will not come.
Responder::~Responder() {
  if (replied_) return;
  if (runner_->RunsTasksInCurrentSequence()) {
    SendReply(connection_, endpoint_, request_id_, std::nullopt);
    return;
  }
  runner_->PostTask(base::BindOnce(&Responder::SendReply, connection_, endpoint_, request_id_, std::nullopt));
}

// A writer only records the connection for the endpoints it may open; nothing is sent through it here.
PayloadWriter Responder::MakeWriter() const { return PayloadWriter(connection_for_writers_); }

void Responder::Reply(PayloadWriter payload) {
  CHECK(!replied_) << "a request is answered once";
  // Set before sending, so that the destructor does not add a dropped reply to the real one.
  replied_ = true;
  if (runner_->RunsTasksInCurrentSequence()) {
    return SendReply(connection_, endpoint_, request_id_, std::move(payload));
  }
  runner_->PostTask(base::BindOnce(&Responder::SendReply, connection_, endpoint_, request_id_,
                                   std::optional<PayloadWriter>(std::move(payload))));
}

// Takes everything by value and no responder: when it runs as a posted task, the responder may be
// gone, and the connection too, in which case the answer is discarded.
void Responder::SendReply(base::WeakPtr<Connection> connection, uint32_t endpoint, uint64_t request_id,
                          std::optional<PayloadWriter> payload) {
  if (!connection) return;
  if (payload) {
    connection->SendReply(endpoint, request_id, std::move(*payload));
  } else {
    connection->SendReplyDropped(endpoint, request_id);
  }
}

// Ids advance by two from different starts, so both sides can make endpoints without asking each
// other: the parent makes 1, 3, 5 and the child 2, 4, 6. Id 0 stays with the connection.
Connection::Connection(base::ScopedFD socket, Side side)
    : side_(side), channel_(std::move(socket), this), next_endpoint_id_(side == Side::kParent ? 1 : 2) {}

Connection::~Connection() {
  // True here when a frame dispatched by DrainHeld destroys the connection. DrainHeld then sees
  // its weak pointer cleared and leaves the observer alone, so it has to be removed here.
  if (draining_) base::RunLoop::RemoveNestingObserverOnCurrentThread(this);
  // The pipes linked to this connection hear that their far end is gone; attached clients that are not owned
  // here are their owners' business.
  std::map<uint32_t, Endpoint> endpoints = std::move(endpoints_);
  endpoints_.clear();
  pending_replies_.clear();
  ended_ = true;
  for (auto& [id, endpoint] : endpoints) {
    if (endpoint.owned_client) endpoint.owned_client->OnEndpointClosed(std::nullopt);
  }
}

void Connection::Start() { channel_.Start(); }

uint32_t Connection::NewEndpointId() {
  const uint32_t id = next_endpoint_id_;
  CHECK(id < 0xFFFFFFF0u) << "endpoint ids exhausted";
  next_endpoint_id_ += 2;
  // The entry exists before any client does, so frames that arrive for the id before
  // AttachEndpoint are kept in its `waiting` queue.
  endpoints_[id];
  return id;
}

void Connection::AttachEndpoint(uint32_t id, EndpointClient* client) {
  CHECK(client);
  auto it = endpoints_.find(id);
  if (it == endpoints_.end() || ended_) {
    // Already closed by the peer, or the connection is gone: the client hears it, later, as a close.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
        [](base::WeakPtr<Connection> connection, uint32_t id, EndpointClient* client) {
          // Only while the client can still be alive: the connection outlives its clients.
          if (connection && !connection->endpoints_.count(id)) client->OnEndpointClosed(std::nullopt);
        },
        weak_factory_.GetWeakPtr(), id, client));
    return;
  }
  CHECK(!it->second.client) << "endpoint " << id << " is attached twice";
  it->second.client = client;
  if (it->second.waiting.empty()) return;
  // Delivered as a task, in order, before anything that arrives later (which queues behind them).
  std::deque<Frame> waiting = std::move(it->second.waiting);
  for (Frame& frame : waiting) held_.push_back(std::move(frame));
  PostDrainHeld();
}

void Connection::AttachOwnedEndpoint(uint32_t id, std::unique_ptr<EndpointClient> client) {
  EndpointClient* raw = client.get();
  auto it = endpoints_.find(id);
  if (it != endpoints_.end() && !ended_) {
    it->second.owned_client = std::move(client);
  } else {
    // Heard of as a close, later; the connection keeps the client until then.
    orphans_.push_back(std::move(client));
  }
  // Runs after ownership is settled: AttachEndpoint stores only the raw pointer, or posts it in a
  // task that reports the close.
  AttachEndpoint(id, raw);
}

void Connection::DetachEndpoint(uint32_t id) { RemoveEndpoint(id, /*send_close=*/false, std::nullopt); }

void Connection::CloseEndpoint(uint32_t id, std::optional<CloseReason> reason) {
  RemoveEndpoint(id, /*send_close=*/true, std::move(reason));
}

// `send_close` and `reason` apply to the first id alone; endpoints found in waiting frames are
// closed towards the peer without a reason. If 5 holds a frame carrying 7, and 7 one carrying 9,
// detaching 5 sends nothing for 5 but closes 7 and then 9.
void Connection::RemoveEndpoint(uint32_t id, bool send_close, std::optional<CloseReason> reason) {
  // A list, not recursion: frames that waited may carry endpoints whose own frames waited, and so on.
  std::vector<uint32_t> carried;
  while (true) {
    auto node = endpoints_.extract(id);
    // The handlers are destroyed unrun. A reply still on its way finds no entry, and DispatchFrame
    // ignores it because its request id was once given out.
    std::erase_if(pending_replies_, [id](const auto& entry) { return entry.second.endpoint == id; });
    // An id no longer in the map sends nothing, so a second close, or one after the peer's own
    // close, has no effect.
    if (node) {
      for (Frame& frame : node.mapped().waiting) {
        for (uint32_t endpoint : frame.endpoints) {
          if (endpoint != 0) carried.push_back(endpoint);
        }
      }
      if (send_close && !ended_) {
        PayloadWriter writer(this);
        WriteCloseReason(writer, reason);
        SendFrame(id, 0, kFrameClose, 0, std::move(writer));
      }
    }
    if (carried.empty()) return;
    id = carried.back();
    carried.pop_back();
    send_close = true;
    reason.reset();
  }
}

// For the reply of a synchronous call, which SendSyncRequest hands straight to its caller without
// passing Dispatch. Entries of 0 need no close.
void Connection::CloseUntakenEndpoints(Frame& reply) {
  std::vector<uint32_t> carried = std::move(reply.endpoints);
  reply.endpoints.clear();
  for (uint32_t id : carried) {
    if (id != 0) CloseEndpoint(id);
  }
}

// Carried ids must rise over the connection's whole life, which rules out duplicates and reuse.
// With 4 the highest so far, a parent accepts 6 and 10, then refuses 8, even if the peer made it
// earlier. Call this once per frame, on arrival: a second pass over a held frame would refuse the
// ids the first one recorded.
bool Connection::AcceptCarriedEndpoints(const Frame& frame) {
  for (uint32_t id : frame.endpoints) {
    if (!IsPeerMade(id) || id <= highest_peer_endpoint_) return false;
    highest_peer_endpoint_ = id;
    endpoints_[id];
  }
  return true;
}

// The request travels in the same ordered stream as later messages, so the caller may send on
// `endpoint` right away: the peer has it registered before those messages come.
void Connection::RequestBind(uint32_t routing_id, const std::string& name, uint32_t endpoint) {
  CHECK(!IsPeerMade(endpoint) && endpoint != 0) << "a bind request names an endpoint this side made";
  PayloadWriter writer(this);
  writer.WriteUint32(routing_id);
  writer.WriteString(name);
  writer.WriteEndpoint(endpoint);
  SendFrame(0, kBindInterfaceOrdinal, 0, 0, std::move(writer));
}

void Connection::Send(uint32_t endpoint, uint32_t ordinal, PayloadWriter payload) {
  SendFrame(endpoint, ordinal, 0, 0, std::move(payload));
}

void Connection::SendRequest(uint32_t endpoint, uint32_t ordinal, PayloadWriter payload, ReplyHandler on_reply) {
  if (ended_) return;  // `on_reply` is destroyed unrun
  const uint64_t request_id = next_request_id_++;
  // Recorded before the frame goes out. The endpoint is kept too, so that a reply must match it as
  // well as the request id, and RemoveEndpoint can find the requests to give up.
  pending_replies_.emplace(request_id, PendingReply{endpoint, std::move(on_reply)});
  SendFrame(endpoint, ordinal, kFrameRequest, request_id, std::move(payload));
}

// The request gets no entry in `pending_replies_`; the loop below recognises the answer itself.
// Other frames are held in arrival order for a later task, so no client runs inside the call.
// False covers a dropped reply, a closed endpoint, a breach and an ended channel alike.
bool Connection::SendSyncRequest(uint32_t endpoint, uint32_t ordinal, PayloadWriter payload, Frame* reply) {
  CHECK(side_ == Side::kChild) << "the parent process never blocks on a child";
  CHECK(!in_sync_call_) << "synchronous calls do not nest";
  if (ended_) return false;
  const uint64_t request_id = next_request_id_++;
  SendFrame(endpoint, ordinal, kFrameRequest | kFrameSync, request_id, std::move(payload));
  in_sync_call_ = true;
  bool answered = false;
  while (true) {
    Frame frame;
    if (!channel_.ReadFrameBlocking(&frame)) break;
    if (!AcceptCarriedEndpoints(frame)) {
      breach_during_sync_call_ = "a frame carrying an endpoint the peer could not have made";
      break;
    }
    const bool answers = (frame.header.flags & (kFrameReply | kFrameReplyDropped)) != 0 &&
                         frame.header.request_id == request_id && frame.header.endpoint == endpoint;
    if (answers) {
      answered = (frame.header.flags & kFrameReply) != 0;
      if (answered) *reply = std::move(frame);
      break;
    }
    // A close of the called endpoint means no answer can follow, so waiting on would block for
    // nothing. The frame is held first, so that the client still hears of the close when the queue
    // drains.
    const bool closes = (frame.header.flags & kFrameClose) != 0 && frame.header.endpoint == endpoint;
    held_.push_back(std::move(frame));
    if (closes) break;
  }
  in_sync_call_ = false;
  // Ending the connection calls clients and the error handler, so it is left to a task, outside
  // the caller's stack. Until that runs, the non-empty text makes OnFrameReceived and DrainHeld
  // leave frames alone.
  if (!breach_during_sync_call_.empty()) {
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
        [](base::WeakPtr<Connection> connection) {
          if (connection) connection->Break(connection->breach_during_sync_call_);
        },
        weak_factory_.GetWeakPtr()));
    return false;
  }
  if (!held_.empty()) PostDrainHeld();
  return answered;
}

void Connection::SendFrame(uint32_t endpoint, uint32_t ordinal, uint32_t flags, uint64_t request_id,
                           PayloadWriter payload) {
  // Sending after the end is silently ignored; the payload and its descriptors go with the writer.
  if (ended_) return;
  Frame frame;
  frame.header.endpoint = endpoint;
  frame.header.ordinal = ordinal;
  frame.header.flags = flags;
  frame.header.request_id = request_id;
  frame.payload = std::move(payload.bytes());
  frame.fds = std::move(payload.fds());
  frame.endpoints = std::move(payload.endpoints());
  channel_.Send(std::move(frame));
}

void Connection::SendReply(uint32_t endpoint, uint64_t request_id, PayloadWriter payload) {
  SendFrame(endpoint, 0, kFrameReply, request_id, std::move(payload));
}

void Connection::SendReplyDropped(uint32_t endpoint, uint64_t request_id) {
  SendFrame(endpoint, 0, kFrameReplyDropped, request_id, PayloadWriter(this));
}

void Connection::OnFrameReceived(Frame frame) {
  if (ended_ || !breach_during_sync_call_.empty()) return;
  // Checked before the frame may be held, because ids are compared in arrival order and a later
  // frame may already address an endpoint this one brings.
  if (!AcceptCarriedEndpoints(frame)) return Break("a frame carrying an endpoint the peer could not have made");
  // With older frames still held, a new one joins them even outside a synchronous call, or it
  // would overtake them.
  if (in_sync_call_ || !held_.empty()) {
    held_.push_back(std::move(frame));
    return;
  }
  Dispatch(std::move(frame));
}

void Connection::PostDrainHeld() {
  if (drain_posted_) return;
  drain_posted_ = true;
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&Connection::DrainHeld, weak_factory_.GetWeakPtr()));
}

// Suppose A, B and C are held and A's client runs a nested loop. OnBeginNestedRunLoop clears
// `draining_`, removes the observer and posts another drain, which handles B and C in that loop as
// the outermost one. Back in the first drain, `draining_` is false, so the observer is not removed
// twice.
void Connection::DrainHeld() {
  drain_posted_ = false;
  base::WeakPtr<Connection> alive = weak_factory_.GetWeakPtr();
  const bool outermost = !draining_;
  if (outermost) {
    draining_ = true;
    base::RunLoop::AddNestingObserverOnCurrentThread(this);
  }
  // `alive` comes first: a dispatched frame may destroy the connection, and the other conditions
  // read its members.
  while (alive && !ended_ && !in_sync_call_ && breach_during_sync_call_.empty() && !held_.empty()) {
    Frame frame = std::move(held_.front());
    held_.pop_front();
    Dispatch(std::move(frame));
  }
  if (alive && outermost && draining_) {
    draining_ = false;
    base::RunLoop::RemoveNestingObserverOnCurrentThread(this);
  }
}

void Connection::OnBeginNestedRunLoop() {
  // A held frame's call runs a nested loop: the frames behind it are dispatched there.
  draining_ = false;
  base::RunLoop::RemoveNestingObserverOnCurrentThread(this);
  if (!held_.empty()) PostDrainHeld();
}

void Connection::Dispatch(Frame frame) {
  base::WeakPtr<Connection> alive = weak_factory_.GetWeakPtr();
  DispatchFrame(frame);
  // What the frame carried and no reader took (all of it when the frame was dropped) is closed towards the
  // peer; a frame that waits for its client still holds its endpoints.
  if (!alive || ended_) return;
  for (uint32_t id : frame.endpoints) {
    if (id != 0) CloseEndpoint(id);
  }
}

void Connection::DispatchFrame(Frame& frame) {
  const FrameHeader& header = frame.header;
  const uint32_t id = header.endpoint;

  if ((header.flags & (kFrameReply | kFrameReplyDropped)) != 0) {
    auto it = pending_replies_.find(header.request_id);
    if (it == pending_replies_.end() || it->second.endpoint != id) {
      // A request this side gave up (its endpoint closed) may still be answered; one never made may not.
      if (header.request_id >= next_request_id_) Break("a reply to a request never made");
      return;
    }
    // Taken out of the map before it runs, since the handler may send requests or close endpoints
    // and so change the map under the iterator.
    ReplyHandler handler = std::move(it->second.handler);
    pending_replies_.erase(it);
    if ((header.flags & kFrameReplyDropped) != 0) return;  // `handler` is destroyed unrun
    PayloadReader reader(frame, this);
    if (!std::move(handler).Run(reader)) Break("an undecodable reply");
    return;
  }

  if (id == 0) {
    if (!HandleControl(frame)) Break("an undecodable control message");
    return;
  }

  // Ids are not reused, so a frame after the peer's close can only be a breach. A frame after a
  // close from this side is different: the peer may have sent it before hearing of that close.
  if (closed_by_peer_.count(id)) return Break("a frame on an endpoint the peer closed");
  auto it = endpoints_.find(id);
  if (it == endpoints_.end()) {
    // A parent that made 1, 3 and 5 has 7 as its next id: a frame for 3, closed here meanwhile, is
    // dropped, but one for 7 is a breach. For the peer's ids the limit is the highest one
    // received.
    const bool could_exist = IsPeerMade(id) ? id <= highest_peer_endpoint_ : id < next_endpoint_id_;
    if (!could_exist) Break("a frame on an endpoint that was never made");
    return;  // closed here while the frame was on its way
  }

  // Handled before the check for a client, so a close does not wait for one. An AttachEndpoint
  // that comes later finds no entry and reports the close to its client.
  if ((header.flags & kFrameClose) != 0) return HandleClose(id, frame);
  if ((header.flags & kFrameSync) != 0 && side_ == Side::kChild) return Break("a synchronous call from the parent");
  if (!it->second.client) {
    it->second.waiting.push_back(std::move(frame));
    return;
  }
  if (!DispatchToEndpoint(it->second, id, std::move(frame))) Break("an undecodable message");
}

bool Connection::DispatchToEndpoint(Endpoint& endpoint, uint32_t id, Frame frame) {
  std::unique_ptr<Responder> responder;
  if ((frame.header.flags & kFrameRequest) != 0) {
    // The client receives ownership and may keep it to answer later; letting it go unanswered
    // sends a dropped reply.
    responder = std::make_unique<Responder>(weak_factory_.GetWeakPtr(), id, frame.header.request_id);
  }
  PayloadReader reader(frame, this);
  return endpoint.client->OnMessage(frame.header.ordinal, reader, std::move(responder));
}

// False ends the connection, so it is kept for messages that cannot be understood: an ordinal from
// `kFirstControlOrdinal` up with no control client, an unknown one below it, or a malformed bind
// request.
bool Connection::HandleControl(Frame& frame) {
  PayloadReader reader(frame, this);
  if (frame.header.ordinal >= kFirstControlOrdinal) {
    if (!control_client_) return false;
    std::unique_ptr<Responder> responder;
    if ((frame.header.flags & kFrameRequest) != 0) {
      responder = std::make_unique<Responder>(weak_factory_.GetWeakPtr(), 0, frame.header.request_id);
    }
    return control_client_->OnMessage(frame.header.ordinal, reader, std::move(responder));
  }
  if (frame.header.ordinal != kBindInterfaceOrdinal) return false;
  uint32_t routing_id;
  std::string name;
  uint32_t endpoint;
  if (!reader.ReadUint32(&routing_id) || !reader.ReadString(&name) || !reader.ReadEndpoint(&endpoint) ||
      !reader.AtEnd()) {
    return false;
  }
  // A bind request nobody accepts costs the peer only that endpoint; the connection goes on.
  if (!bind_handler_ || !bind_handler_.Run(routing_id, name, endpoint)) CloseEndpoint(endpoint);
  return true;
}

void Connection::HandleClose(uint32_t id, Frame& frame) {
  PayloadReader reader(frame, this);
  std::optional<CloseReason> reason;
  if (!ReadCloseReason(reader, &reason)) return Break("an undecodable close");
  Endpoint& endpoint = endpoints_[id];
  // Copied out with the owned client because DetachEndpoint destroys the entry `endpoint` refers
  // to. Detaching rather than closing keeps a close from being sent back.
  EndpointClient* const client = endpoint.client;
  const std::unique_ptr<EndpointClient> owned = std::move(endpoint.owned_client);  // alive until told
  DetachEndpoint(id);
  closed_by_peer_.insert(id);
  if (client) client->OnEndpointClosed(reason);
}

void Connection::OnChannelError(Channel::Error error, const std::string& reason) {
  if (error == Channel::Error::kPeerClosed) {
    End(false, "");
  } else {
    End(true, reason);
  }
}

void Connection::Break(const std::string& reason) { End(true, reason); }

// The one way a connection ends while it still exists. `ended_` is set first, so calls made from
// handlers or clients below cannot send or end it again. The local map keeps owned clients alive
// while each attached client is told, and a client that destroys the connection stops the loop
// before the error handler.
void Connection::End(bool broken, const std::string& reason) {
  if (ended_) return;
  ended_ = true;
  held_.clear();
  std::map<uint64_t, PendingReply> replies = std::move(pending_replies_);
  pending_replies_.clear();
  std::map<uint32_t, Endpoint> endpoints = std::move(endpoints_);
  endpoints_.clear();
  base::WeakPtr<Connection> alive = weak_factory_.GetWeakPtr();
  replies.clear();  // every reply handler is destroyed unrun
  for (auto& [id, endpoint] : endpoints) {
    if (endpoint.client) endpoint.client->OnEndpointClosed(std::nullopt);
    if (!alive) return;
  }
  if (error_handler_) std::move(error_handler_).Run(broken, reason);
}

}  // namespace ipc
