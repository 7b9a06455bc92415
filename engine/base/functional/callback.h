#pragma once

// Callbacks: a function with some arguments already bound (see engine/base/functional/bind.h), as a value.
//
//   base::OnceCallback<int(int)> once = base::BindOnce(&Add, 1);
//   int three = std::move(once).Run(2);         // running a once callback consumes it
//
//   base::RepeatingClosure tick = base::BindRepeating(&Counter::Tick, base::Unretained(&counter));
//   tick.Run(); tick.Run();                     // copies share the bound state (one more reference)
//   base::OnceClosure last = tick;              // a repeating callback converts to a once callback
//
// The bound state is reference counted with an atomic count, so a callback may be handed to another thread.

#include <cstddef>
#include <utility>

#include "engine/base/functional/callback_forward.h"
#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"

namespace base {

namespace internal {

// The bound function and arguments. The invoke function is stored type-erased and cast back by the callback
// whose signature it was made for.
class BindStateBase : public RefCountedThreadSafe<BindStateBase> {
 public:
  using InvokeFuncStorage = void (*)();

  InvokeFuncStorage polymorphic_invoke() const { return polymorphic_invoke_; }

  // True when running would do nothing, e.g. the receiver behind a weak pointer is gone. Call it on the
  // sequence that would run the callback.
  virtual bool IsCancelled() const { return false; }
  // Any sequence; false means cancelled for good, true may be stale.
  virtual bool MaybeValid() const { return true; }

 protected:
  explicit BindStateBase(InvokeFuncStorage polymorphic_invoke) : polymorphic_invoke_(polymorphic_invoke) {}
  virtual ~BindStateBase() = default;

 private:
  friend class RefCountedThreadSafe<BindStateBase>;

  InvokeFuncStorage polymorphic_invoke_;
};

class CallbackBase {
 public:
  bool is_null() const { return !bind_state_; }
  explicit operator bool() const { return !is_null(); }
  void Reset() { bind_state_ = nullptr; }

  // A null callback counts as cancelled: running it would do nothing useful.
  bool IsCancelled() const { return !bind_state_ || bind_state_->IsCancelled(); }
  bool MaybeValid() const { return bind_state_ && bind_state_->MaybeValid(); }

  bool operator==(std::nullptr_t) const { return is_null(); }

 protected:
  CallbackBase() = default;
  explicit CallbackBase(BindStateBase* bind_state) : bind_state_(bind_state) {}
  explicit CallbackBase(scoped_refptr<BindStateBase> bind_state) : bind_state_(std::move(bind_state)) {}

  scoped_refptr<BindStateBase> bind_state_;
};

}  // namespace internal

template <typename R, typename... Args>
class RepeatingCallback<R(Args...)> : public internal::CallbackBase {
 public:
  using ResultType = R;
  using RunType = R(Args...);
  using PolymorphicInvoke = R (*)(internal::BindStateBase*, Args&&...);

  constexpr RepeatingCallback() = default;
  explicit RepeatingCallback(internal::BindStateBase* bind_state) : CallbackBase(bind_state) {}

  RepeatingCallback(const RepeatingCallback&) = default;
  RepeatingCallback& operator=(const RepeatingCallback&) = default;
  RepeatingCallback(RepeatingCallback&&) noexcept = default;
  RepeatingCallback& operator=(RepeatingCallback&&) noexcept = default;

  R Run(Args... args) const& {
    CHECK(bind_state_) << "running a null callback";
    // Holds the state while it runs: the function may reset or replace the callback it was called through.
    scoped_refptr<internal::BindStateBase> state = bind_state_;
    auto invoke = reinterpret_cast<PolymorphicInvoke>(state->polymorphic_invoke());
    return invoke(state.get(), std::forward<Args>(args)...);
  }

  R Run(Args... args) && {
    CHECK(bind_state_) << "running a null callback";
    scoped_refptr<internal::BindStateBase> state = std::move(bind_state_);
    auto invoke = reinterpret_cast<PolymorphicInvoke>(state->polymorphic_invoke());
    return invoke(state.get(), std::forward<Args>(args)...);
  }

  // Run for a callback that nothing can reset or replace while it runs (a const member of an object that
  // outlives the call): it takes no reference on the state, whose count is an atomic.
  R RunUnretained(Args... args) const {
    CHECK(bind_state_) << "running a null callback";
    auto invoke = reinterpret_cast<PolymorphicInvoke>(bind_state_->polymorphic_invoke());
    return invoke(bind_state_.get(), std::forward<Args>(args)...);
  }

  bool operator==(const RepeatingCallback& other) const { return bind_state_ == other.bind_state_; }
  bool operator==(std::nullptr_t) const { return is_null(); }

 private:
  template <typename Signature>
  friend class OnceCallback;
};

template <typename R, typename... Args>
class OnceCallback<R(Args...)> : public internal::CallbackBase {
 public:
  using ResultType = R;
  using RunType = R(Args...);
  using PolymorphicInvoke = R (*)(internal::BindStateBase*, Args&&...);

  constexpr OnceCallback() = default;
  explicit OnceCallback(internal::BindStateBase* bind_state) : CallbackBase(bind_state) {}

  OnceCallback(const OnceCallback&) = delete;
  OnceCallback& operator=(const OnceCallback&) = delete;
  OnceCallback(OnceCallback&&) noexcept = default;
  OnceCallback& operator=(OnceCallback&&) noexcept = default;

  // Shares the repeating callback's state; running it leaves the bound arguments in place for the copies.
  OnceCallback(RepeatingCallback<RunType> other) : CallbackBase(std::move(other.bind_state_)) {}
  OnceCallback& operator=(RepeatingCallback<RunType> other) {
    bind_state_ = std::move(other.bind_state_);
    return *this;
  }

  R Run(Args... args) && {
    CHECK(bind_state_) << "running a null callback";
    scoped_refptr<internal::BindStateBase> state = std::move(bind_state_);
    auto invoke = reinterpret_cast<PolymorphicInvoke>(state->polymorphic_invoke());
    return invoke(state.get(), std::forward<Args>(args)...);
  }

  // A once callback runs only once, which the call has to show: std::move(callback).Run(...).
  R Run(Args... args) const& = delete;

  bool operator==(std::nullptr_t) const { return is_null(); }
};

}  // namespace base
