#pragma once

// The receiving end of a message pipe of interface I, not yet bound to an implementation. Move-only; may be
// handed to any sequence. Destroying it unbound closes the pipe: the remote's disconnect handler runs.

#include <utility>

#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/pipe_state.h"

namespace ipc {

template <typename Interface>
class PendingReceiver {
 public:
  PendingReceiver() = default;
  explicit PendingReceiver(scoped_refptr<internal::PipeState<Interface>> state) : state_(std::move(state)) {}
  PendingReceiver(PendingReceiver&& other) noexcept : state_(std::move(other.state_)) {}
  PendingReceiver& operator=(PendingReceiver&& other) noexcept {
    if (this != &other) {
      reset();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~PendingReceiver() { reset(); }

  bool is_valid() const { return state_ != nullptr; }
  void reset() {
    if (state_) state_->CloseReceiver();
    state_ = nullptr;
  }

  // For Receiver: the pipe, leaving this end empty without closing it.
  scoped_refptr<internal::PipeState<Interface>> PassState() { return std::move(state_); }

 private:
  scoped_refptr<internal::PipeState<Interface>> state_;
};

}  // namespace ipc
