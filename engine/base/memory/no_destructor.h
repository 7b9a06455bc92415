#pragma once

// A function-local static that is built on first use and never destroyed, so nothing depends on the order in
// which statics die at exit, and no exit-time destructor can run after the threads that use the object.
//
//   const std::string& DefaultName() {
//     static const base::NoDestructor<std::string> name("main");
//     return *name;
//   }
//
// The construction itself is thread-safe, as for every function-local static.

#include <new>
#include <utility>

namespace base {

template <typename T>
class NoDestructor {
 public:
  template <typename... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }

  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;
  // Trivial on purpose: the object is never destroyed and the static registers no exit-time destructor.
  ~NoDestructor() = default;

  T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }
  const T* get() const { return std::launder(reinterpret_cast<const T*>(storage_)); }
  T& operator*() { return *get(); }
  const T& operator*() const { return *get(); }
  T* operator->() { return get(); }
  const T* operator->() const { return get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace base
