#pragma once

// Small callback utilities.
//
//   auto [on_success, on_error] = base::SplitOnceCallback(std::move(done));  // whichever runs first wins
//   request->Start(base::DoNothing());   // a no-op for any void once or repeating signature

#include <memory>
#include <mutex>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"

namespace base {

namespace internal {

// Shared by the two halves of a split callback. The lock makes "first" well defined when the halves run on
// different threads.
template <typename... Args>
class SplitOnceCallbackState : public RefCountedThreadSafe<SplitOnceCallbackState<Args...>> {
 public:
  explicit SplitOnceCallbackState(OnceCallback<void(Args...)> callback) : callback_(std::move(callback)) {}

  void Run(Args... args) {
    OnceCallback<void(Args...)> callback;
    {
      std::lock_guard lock(mutex_);
      callback = std::move(callback_);
    }
    if (callback) std::move(callback).Run(std::forward<Args>(args)...);
  }

 private:
  friend class RefCountedThreadSafe<SplitOnceCallbackState>;
  ~SplitOnceCallbackState() = default;

  std::mutex mutex_;
  OnceCallback<void(Args...)> callback_;
};

}  // namespace internal

// Two once callbacks sharing `callback`: the first of them to run runs it; running the other does nothing.
// A null `callback` gives two null callbacks.
template <typename... Args>
std::pair<OnceCallback<void(Args...)>, OnceCallback<void(Args...)>> SplitOnceCallback(
    OnceCallback<void(Args...)> callback) {
  if (!callback) return {};
  auto state = MakeRefCounted<internal::SplitOnceCallbackState<Args...>>(std::move(callback));
  auto half = [&state] { return BindOnce(&internal::SplitOnceCallbackState<Args...>::Run, state); };
  return {half(), half()};
}

// Runs its closure once when it goes (or when RunAndReset is called); moving it moves the duty.
class ScopedClosureRunner {
 public:
  ScopedClosureRunner() = default;
  explicit ScopedClosureRunner(OnceClosure closure) : closure_(std::move(closure)) {}
  ScopedClosureRunner(ScopedClosureRunner&& other) noexcept : closure_(std::move(other.closure_)) {}
  ScopedClosureRunner& operator=(ScopedClosureRunner&& other) noexcept {
    if (this != &other) {
      RunAndReset();
      closure_ = std::move(other.closure_);
    }
    return *this;
  }
  ~ScopedClosureRunner() { RunAndReset(); }

  void RunAndReset() {
    if (closure_) std::move(closure_).Run();
  }
  explicit operator bool() const { return !!closure_; }

 private:
  OnceClosure closure_;
};

// Converts to any void callback that ignores its arguments.
class DoNothing {
 public:
  template <typename... Args>
  operator OnceCallback<void(Args...)>() const {
    return BindOnce([](Args...) {});
  }
  template <typename... Args>
  operator RepeatingCallback<void(Args...)>() const {
    return BindRepeating([](Args...) {});
  }
};

}  // namespace base
