#pragma once

// Several receiving ends bound to one implementation, as a factory that is cloned has them.
//
//   ipc::ReceiverSet<net::UrlLoaderFactory> receivers_;
//   receivers_.Add(this, std::move(pending_receiver));
//   receivers_.set_disconnect_handler(base::BindRepeating(&Factory::OnReceiverGone, base::Unretained(this)));
//
// A receiver whose remote goes away leaves the set before the handler runs, so the handler may check empty().
//
// Each receiver may carry a context of its own (who is at the other end), which the implementation reads while
// one of its calls runs:
//
//   ipc::ReceiverSet<BadgeService, FrameContext> receivers_;
//   receivers_.Add(this, std::move(pending_receiver), FrameContext{process_id, routing_id});
//   void Manager::SetBadge(...) {
//     const FrameContext& sender = receivers_.current_context();
//     if (!valid) return receivers_.ReportBadMessage("...");   // closes that receiver with the text as reason
//   }

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/logging.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver.h"

namespace ipc {

// The close code a receiver reported as sending a bad message gives its remote.
inline constexpr uint32_t kBadMessageCloseCode = 1;

template <typename Interface, typename Context = std::monostate>
class ReceiverSet {
 public:
  ReceiverSet() = default;
  ReceiverSet(const ReceiverSet&) = delete;
  ReceiverSet& operator=(const ReceiverSet&) = delete;

  void Add(Interface* impl, PendingReceiver<Interface> pending, Context context = Context()) {
    const int id = next_id_++;
    Entry entry{std::make_unique<Receiver<Interface>>(impl, std::move(pending)), std::move(context)};
    entry.receiver->set_disconnect_handler(base::BindOnce(&ReceiverSet::OnDisconnect, weak_factory_.GetWeakPtr(), id));
    entry.receiver->set_dispatch_observer(
        base::BindRepeating(&ReceiverSet::OnDispatch, weak_factory_.GetWeakPtr(), id));
    receivers_.emplace(id, std::move(entry));
  }

  // The context of the receiver whose call runs now; only while one runs.
  const Context& current_context() const {
    auto found = receivers_.find(current_id_);
    CHECK(found != receivers_.end()) << "no call of this set is running";
    return found->second.context;
  }

  // The call that runs now came with what its receiver must never send: that receiver is closed, its remote
  // told `reason`, and the report logged. Only while a call runs; the set's disconnect handler is not run.
  void ReportBadMessage(const std::string& reason) {
    auto found = receivers_.find(current_id_);
    CHECK(found != receivers_.end()) << "no call of this set is running";
    LOG(ERROR) << "Bad message: " << reason;
    found->second.receiver->ResetWithReason(kBadMessageCloseCode, reason);
    // The receiver is still running the call: it leaves the set once the call is over.
    closing_id_ = current_id_;
  }

  bool empty() const { return receivers_.empty(); }
  size_t size() const { return receivers_.size(); }
  void Clear() { receivers_.clear(); }

  void set_disconnect_handler(base::RepeatingClosure handler) { disconnect_handler_ = std::move(handler); }

 private:
  struct Entry {
    std::unique_ptr<Receiver<Interface>> receiver;
    Context context;
  };

  void OnDispatch(int id, bool dispatching) {
    current_id_ = dispatching ? id : 0;
    if (dispatching || closing_id_ != id) return;
    closing_id_ = 0;
    // Last thing the receiver's own dispatch does: after this it touches nothing of itself.
    receivers_.erase(id);
  }

  void OnDisconnect(int id) {
    receivers_.erase(id);
    // A copy: the handler may destroy the set.
    const base::RepeatingClosure handler = disconnect_handler_;
    if (handler) handler.Run();
  }

  int next_id_ = 1;
  std::map<int, Entry> receivers_;
  int current_id_ = 0;
  int closing_id_ = 0;
  base::RepeatingClosure disconnect_handler_;
  base::WeakPtrFactory<ReceiverSet> weak_factory_{this};
};

}  // namespace ipc
