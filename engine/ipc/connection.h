#pragma once

// Every interface between this process and one peer process, over one channel: numbered endpoints, calls,
// replies, synchronous calls and closes.
//
//   ipc::Connection connection(std::move(socket), ipc::Connection::Side::kParent);
//   connection.set_error_handler(...);        // the peer broke the rules or went away
//   connection.Start();
//   const uint32_t id = connection.NewEndpointId();
//   connection.AttachEndpoint(id, &client);   // frames for `id` go to `client`
//   connection.RequestBind(/*routing_id=*/0, "kestrane.Echo", id);
//
// Endpoint 0 is process control. The side that makes an endpoint picks its id: the parent odd ids, the child
// even ones, so the two never collide. A bind request (routing id, interface name, endpoint id) goes to the
// bind handler, which takes the endpoint or refuses it; a refused one is closed at once. A close may carry a
// reason (code, text); the end of the connection closes every endpoint without one.
//
// A frame lists the endpoints it carries (the pipe ends written into it, engine/ipc/frame.h); they exist on the
// receiving side from the frame's arrival on, and a payload names no other. What a frame carries and no
// reader takes (the frame is for an endpoint closed here meanwhile, or a reply nobody waits for any more, or
// it waited for a client that never came) is closed towards the peer, so that the ends there hear it, as the
// frame's descriptors are closed with it.
//
// The peer is not trusted. A frame for an endpoint it cannot have (wrong parity, never announced, or already
// closed by the peer), a carried endpoint it could not have made (wrong parity, or not above every one it
// made before), a reply to a request never made, an unknown ordinal or a payload that does not decode ends
// the connection: the error handler runs once with the reason, and nothing more is read or sent.
//
// A request's reply handler runs once with the reply, or is destroyed unrun when the responder was dropped,
// the endpoint closed or the connection ended; a dropped reply closes nothing. Only the child makes
// synchronous calls (the parent never blocks on a child): the child reads its socket until the reply, and
// frames that arrive meanwhile are dispatched afterwards, in order, in one task (those left when one of them
// runs a nested loop, in that loop).
//
// Used on one sequence, the one that started it.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/task_runner.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/frame.h"
#include "engine/ipc/payload.h"

namespace ipc {

struct CloseReason {
  uint32_t code = 0;
  std::string description;
  bool operator==(const CloseReason&) const = default;
};

class Connection;

// The answer to one request. Replying more than once is a fault of the caller; destroying it unrun tells the
// requester that no reply will come. May be used and destroyed on any sequence: the reply leaves from the
// connection's.
class Responder {
 public:
  Responder(base::WeakPtr<Connection> connection, uint32_t endpoint, uint64_t request_id);
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  // The writer to fill before Reply; its connection is the one the reply goes out on.
  PayloadWriter MakeWriter() const;
  void Reply(PayloadWriter payload);

 private:
  // On the connection's sequence.
  static void SendReply(base::WeakPtr<Connection> connection, uint32_t endpoint, uint64_t request_id,
                        std::optional<PayloadWriter> payload);

  base::WeakPtr<Connection> connection_;
  Connection* const connection_for_writers_;
  const scoped_refptr<base::SequencedTaskRunner> runner_;
  const uint32_t endpoint_;
  const uint64_t request_id_;
  bool replied_ = false;
};

class Connection : public Channel::Delegate, private base::RunLoop::NestingObserver {
 public:
  enum class Side { kParent, kChild };

  class EndpointClient {
   public:
    // One message. `responder` is set when the peer waits for a reply. False when the payload does not
    // decode (or the ordinal is unknown): the connection then ends as broken.
    virtual bool OnMessage(uint32_t ordinal, PayloadReader& payload, std::unique_ptr<Responder> responder) = 0;
    // The peer closed the endpoint (with its reason, if it gave one), or the connection ended (no reason).
    virtual void OnEndpointClosed(const std::optional<CloseReason>& reason) = 0;

    virtual ~EndpointClient() = default;
  };

  // Runs with the reply's payload; false when it does not decode, which ends the connection as broken.
  using ReplyHandler = base::OnceCallback<bool(PayloadReader&)>;
  // Takes a bound endpoint; false refuses it.
  using BindHandler = base::RepeatingCallback<bool(uint32_t routing_id, const std::string& name, uint32_t endpoint)>;

  // Ordinals on endpoint 0 below this are the connection's own; the rest go to the control client.
  static constexpr uint32_t kFirstControlOrdinal = 16;

  Connection(base::ScopedFD socket, Side side);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() override;

  void Start();

  // Once, when the connection ends: `broken` with the reason when the peer broke the rules, else (end of
  // file, the peer's death) not broken and an empty reason. May destroy the connection.
  void set_error_handler(base::OnceCallback<void(bool broken, const std::string& reason)> handler) {
    error_handler_ = std::move(handler);
  }
  void set_bind_handler(BindHandler handler) { bind_handler_ = std::move(handler); }
  // Messages on endpoint 0 from kFirstControlOrdinal on. Not owned.
  void set_control_client(EndpointClient* client) { control_client_ = client; }

  Side side() const { return side_; }
  bool is_connected() const { return !ended_; }

  uint32_t NewEndpointId();
  // Frames for `id` go to `client` (not owned) until DetachEndpoint, a close or the end. Destroying the
  // connection tells only the clients it owns. An id the peer sent (in a bind request or a call) may be
  // attached later: its frames wait, in order, until then.
  void AttachEndpoint(uint32_t id, EndpointClient* client);
  // The same, the connection owning the client: it is destroyed when the endpoint goes.
  void AttachOwnedEndpoint(uint32_t id, std::unique_ptr<EndpointClient> client);
  // Stops delivery to the client; sends nothing. Frames still coming for the id are dropped, as are those
  // that waited for a client, with what they carry.
  void DetachEndpoint(uint32_t id);
  // Closes the endpoint on both sides: the peer's client hears OnEndpointClosed with `reason`.
  void CloseEndpoint(uint32_t id, std::optional<CloseReason> reason = std::nullopt);
  // For a synchronous call's reply, once read: closes the endpoints it carried that the reader left.
  void CloseUntakenEndpoints(Frame& reply);

  void RequestBind(uint32_t routing_id, const std::string& name, uint32_t endpoint);

  PayloadWriter MakeWriter() { return PayloadWriter(this); }
  base::WeakPtr<Connection> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }
  void Send(uint32_t endpoint, uint32_t ordinal, PayloadWriter payload);
  void SendRequest(uint32_t endpoint, uint32_t ordinal, PayloadWriter payload, ReplyHandler on_reply);
  // Child only; blocks until the reply. False when the responder was dropped, the endpoint closed or the
  // connection ended; `reply` then stays empty.
  [[nodiscard]] bool SendSyncRequest(uint32_t endpoint, uint32_t ordinal, PayloadWriter payload, Frame* reply);

 private:
  friend class Responder;

  struct Endpoint {
    EndpointClient* client = nullptr;
    std::unique_ptr<EndpointClient> owned_client;
    std::deque<Frame> waiting;  // frames that came before a client was attached
  };
  struct PendingReply {
    uint32_t endpoint;
    ReplyHandler handler;
  };

  // Channel::Delegate:
  void OnFrameReceived(Frame frame) override;
  void OnChannelError(Channel::Error error, const std::string& reason) override;

  // The endpoints `frame` carries exist from now on; false when the peer could not have made one of them.
  [[nodiscard]] bool AcceptCarriedEndpoints(const Frame& frame);
  void Dispatch(Frame frame);
  void DispatchFrame(Frame& frame);
  void DrainHeld();
  // base::RunLoop::NestingObserver, while DrainHeld dispatches:
  void OnBeginNestedRunLoop() override;
  void PostDrainHeld();
  bool DispatchToEndpoint(Endpoint& endpoint, uint32_t id, Frame frame);
  bool HandleControl(Frame& frame);
  void HandleClose(uint32_t id, Frame& frame);
  // Forgets the endpoint, telling the peer when `send_close`; the frames that waited for a client are dropped
  // and the endpoints they carried closed in turn.
  void RemoveEndpoint(uint32_t id, bool send_close, std::optional<CloseReason> reason);
  bool IsPeerMade(uint32_t id) const { return id != 0 && (id % 2 == 1) == (side_ == Side::kChild); }
  void SendFrame(uint32_t endpoint, uint32_t ordinal, uint32_t flags, uint64_t request_id, PayloadWriter payload);
  void SendReply(uint32_t endpoint, uint64_t request_id, PayloadWriter payload);
  void SendReplyDropped(uint32_t endpoint, uint64_t request_id);
  void Break(const std::string& reason);
  void End(bool broken, const std::string& reason);

  const Side side_;
  Channel channel_;
  bool ended_ = false;
  uint32_t next_endpoint_id_;
  uint32_t highest_peer_endpoint_ = 0;
  std::map<uint32_t, Endpoint> endpoints_;
  std::vector<std::unique_ptr<EndpointClient>> orphans_;  // owned clients attached after their endpoint went
  std::set<uint32_t> closed_by_peer_;
  uint64_t next_request_id_ = 1;
  std::map<uint64_t, PendingReply> pending_replies_;
  // Frames read during a synchronous call, and those behind them, dispatched in order once it returns.
  std::deque<Frame> held_;
  bool in_sync_call_ = false;
  bool drain_posted_ = false;
  bool draining_ = false;  // DrainHeld runs, observing nested loops
  // A breach found while a synchronous call read: the connection ends as broken once the call has returned.
  std::string breach_during_sync_call_;
  BindHandler bind_handler_;
  EndpointClient* control_client_ = nullptr;
  base::OnceCallback<void(bool, const std::string&)> error_handler_;
  base::WeakPtrFactory<Connection> weak_factory_{this};
};

}  // namespace ipc
