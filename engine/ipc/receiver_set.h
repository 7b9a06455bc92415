#pragma once

// Several receiving ends bound to one implementation, as a factory that is cloned has them.
//
//   ipc::ReceiverSet<net::UrlLoaderFactory> receivers_;
//   receivers_.Add(this, std::move(pending_receiver));
//   receivers_.set_disconnect_handler(base::BindRepeating(&Factory::OnReceiverGone, base::Unretained(this)));
//
// A receiver whose remote goes away leaves the set before the handler runs, so the handler may check empty().

#include <map>
#include <memory>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver.h"

namespace ipc {

template <typename Interface>
class ReceiverSet {
 public:
  ReceiverSet() = default;
  ReceiverSet(const ReceiverSet&) = delete;
  ReceiverSet& operator=(const ReceiverSet&) = delete;

  void Add(Interface* impl, PendingReceiver<Interface> pending) {
    const int id = next_id_++;
    auto receiver = std::make_unique<Receiver<Interface>>(impl, std::move(pending));
    receiver->set_disconnect_handler(base::BindOnce(&ReceiverSet::OnDisconnect, weak_factory_.GetWeakPtr(), id));
    receivers_.emplace(id, std::move(receiver));
  }

  bool empty() const { return receivers_.empty(); }
  size_t size() const { return receivers_.size(); }
  void Clear() { receivers_.clear(); }

  void set_disconnect_handler(base::RepeatingClosure handler) { disconnect_handler_ = std::move(handler); }

 private:
  void OnDisconnect(int id) {
    receivers_.erase(id);
    // A copy: the handler may destroy the set.
    const base::RepeatingClosure handler = disconnect_handler_;
    if (handler) handler.Run();
  }

  int next_id_ = 1;
  std::map<int, std::unique_ptr<Receiver<Interface>>> receivers_;
  base::RepeatingClosure disconnect_handler_;
  base::WeakPtrFactory<ReceiverSet> weak_factory_{this};
};

}  // namespace ipc
