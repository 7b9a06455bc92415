#pragma once

// Makes callbacks from functions and the arguments to bind to them.
//
//   base::BindOnce(&Free, 1, std::move(owned))             // free function; bound values move into the state
//   base::BindOnce([](int a, int b) { return a + b; }, 1)  // lambdas, with or without captures
//   base::BindRepeating(&Job::Step, base::Unretained(job)) // raw receiver: the caller vouches for its life
//   base::BindOnce(&Job::Step, scoped_refptr<Job>(job))    // the callback holds a reference
//   base::BindOnce(&View::Paint, weak_factory_.GetWeakPtr())  // dropped once the view is gone; void only
//   base::BindOnce(&Consume, base::Owned(new Data))        // the callback owns it; the function gets Data*
//
// A once callback moves its bound arguments into the function; a repeating callback passes them as const
// references, since it can run again. Parameters left unbound become the callback's own parameters.

#include <memory>
#include <utility>

#include "engine/base/functional/bind_internal.h"
#include "engine/base/functional/callback.h"

namespace base {

template <typename T>
class UnretainedWrapper {
 public:
  explicit UnretainedWrapper(T* ptr) : ptr_(ptr) {}
  T* get() const { return ptr_; }

 private:
  T* ptr_;
};

template <typename T>
class OwnedWrapper {
 public:
  explicit OwnedWrapper(std::unique_ptr<T> ptr) : ptr_(std::move(ptr)) {}
  T* get() const { return ptr_.get(); }

 private:
  std::unique_ptr<T> ptr_;
};

template <typename T>
UnretainedWrapper<T> Unretained(T* ptr) {
  return UnretainedWrapper<T>(ptr);
}

template <typename T>
OwnedWrapper<T> Owned(T* ptr) {
  return OwnedWrapper<T>(std::unique_ptr<T>(ptr));
}

template <typename T>
OwnedWrapper<T> Owned(std::unique_ptr<T> ptr) {
  return OwnedWrapper<T>(std::move(ptr));
}

template <typename Functor, typename... Args>
auto BindOnce(Functor&& functor, Args&&... args) {
  return internal::MakeBoundCallback<true>(std::forward<Functor>(functor), std::forward<Args>(args)...);
}

template <typename Functor, typename... Args>
auto BindRepeating(Functor&& functor, Args&&... args) {
  return internal::MakeBoundCallback<false>(std::forward<Functor>(functor), std::forward<Args>(args)...);
}

}  // namespace base
