#pragma once

// The calling end of a message pipe of interface I, not yet bound to a sequence. Move-only; may be handed to any
// sequence. Destroying it unbound closes the pipe: the receiver's disconnect handler runs.
//
//   ipc::PendingRemote<net::UrlLoaderClient> client;
//   ipc::PendingReceiver<net::UrlLoaderClient> receiver = client.InitWithNewPipeAndPassReceiver();

#include <utility>

#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pipe_state.h"

namespace ipc {

template <typename Interface>
class PendingRemote {
 public:
  PendingRemote() = default;
  explicit PendingRemote(scoped_refptr<internal::PipeState<Interface>> state) : state_(std::move(state)) {}
  PendingRemote(PendingRemote&& other) noexcept : state_(std::move(other.state_)) {}
  PendingRemote& operator=(PendingRemote&& other) noexcept {
    if (this != &other) {
      reset();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~PendingRemote() { reset(); }

  bool is_valid() const { return state_ != nullptr; }
  void reset() {
    if (state_) state_->CloseRemote();
    state_ = nullptr;
  }

  // Makes a new pipe: this becomes its calling end, and the receiving end is returned.
  PendingReceiver<Interface> InitWithNewPipeAndPassReceiver() {
    CHECK(!state_) << "the remote end is already set";
    state_ = base::MakeRefCounted<internal::PipeState<Interface>>();
    return PendingReceiver<Interface>(state_);
  }

  // For Remote: the pipe, leaving this end empty without closing it.
  scoped_refptr<internal::PipeState<Interface>> PassState() { return std::move(state_); }

 private:
  scoped_refptr<internal::PipeState<Interface>> state_;
};

}  // namespace ipc
