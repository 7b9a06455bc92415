#pragma once

// A callback that its owner can cancel after handing it out.
//
//   base::CancelableOnceClosure timeout_(base::BindOnce(&Request::OnTimeout, base::Unretained(this)));
//   runner->PostDelayedTask(timeout_.callback(), delay);
//   ...
//   timeout_.Cancel();   // the posted copy now does nothing
//
// The handed-out callbacks hold a weak pointer to this object, so they must run on the owner's sequence and
// do nothing once the owner is gone. Only void signatures can be cancelled: a dropped call has no result.

#include <type_traits>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"

namespace base {

namespace internal {

template <typename CallbackType>
class CancelableCallbackImpl {
 public:
  CancelableCallbackImpl() = default;
  explicit CancelableCallbackImpl(CallbackType callback) : callback_(std::move(callback)) {}
  CancelableCallbackImpl(const CancelableCallbackImpl&) = delete;
  CancelableCallbackImpl& operator=(const CancelableCallbackImpl&) = delete;

  // Callbacks handed out before do nothing from now on.
  void Cancel() {
    weak_factory_.InvalidateWeakPtrs();
    callback_.Reset();
  }

  bool IsCancelled() const { return callback_.is_null(); }

  // Cancels the callbacks handed out so far and wraps `callback` instead.
  void Reset(CallbackType callback) {
    Cancel();
    callback_ = std::move(callback);
  }

  // A callback that forwards to the wrapped one while it has not been cancelled; null when cancelled.
  CallbackType callback() const {
    if (!callback_) return CallbackType();
    return MakeForwarder(static_cast<typename CallbackType::RunType*>(nullptr));
  }

 private:
  template <typename... Args>
  CallbackType MakeForwarder(void (*)(Args...)) const {
    if constexpr (std::is_same_v<CallbackType, OnceCallback<void(Args...)>>) {
      return BindOnce(&CancelableCallbackImpl::ForwardOnce<Args...>, weak_factory_.GetWeakPtr());
    } else {
      return BindRepeating(&CancelableCallbackImpl::ForwardRepeating<Args...>, weak_factory_.GetWeakPtr());
    }
  }

  template <typename... Args>
  void ForwardOnce(Args... args) {
    // Cleared before the run: the wrapped callback may reset or destroy this object.
    CallbackType callback = std::move(callback_);
    weak_factory_.InvalidateWeakPtrs();
    std::move(callback).Run(std::forward<Args>(args)...);
  }

  template <typename... Args>
  void ForwardRepeating(Args... args) {
    callback_.Run(std::forward<Args>(args)...);
  }

  CallbackType callback_;
  WeakPtrFactory<CancelableCallbackImpl> weak_factory_{this};
};

}  // namespace internal

template <typename Signature>
class CancelableOnceCallback;
template <typename... Args>
class CancelableOnceCallback<void(Args...)> : public internal::CancelableCallbackImpl<OnceCallback<void(Args...)>> {
  using internal::CancelableCallbackImpl<OnceCallback<void(Args...)>>::CancelableCallbackImpl;
};

template <typename Signature>
class CancelableRepeatingCallback;
template <typename... Args>
class CancelableRepeatingCallback<void(Args...)>
    : public internal::CancelableCallbackImpl<RepeatingCallback<void(Args...)>> {
  using internal::CancelableCallbackImpl<RepeatingCallback<void(Args...)>>::CancelableCallbackImpl;
};

using CancelableOnceClosure = CancelableOnceCallback<void()>;
using CancelableRepeatingClosure = CancelableRepeatingCallback<void()>;

}  // namespace base
