#pragma once

// Intrusive reference counting.
//
//   class Blob : public base::RefCounted<Blob> {              // one sequence only
//    private:
//     friend class base::RefCounted<Blob>;
//     ~Blob();                                                // private: only Release() deletes
//   };
//   class Job : public base::RefCountedThreadSafe<Job> {...};  // count is atomic: share across threads
//
//   scoped_refptr<Blob> blob = base::MakeRefCounted<Blob>(args...);
//
// A count that would pass its maximum stops the process instead of wrapping to a use-after-free.

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "engine/base/logging.h"

namespace base {

namespace subtle {

inline constexpr uint32_t kMaxRefCount = std::numeric_limits<uint32_t>::max();

class RefCountedBase {
 public:
  RefCountedBase(const RefCountedBase&) = delete;
  RefCountedBase& operator=(const RefCountedBase&) = delete;

  bool HasOneRef() const { return ref_count_ == 1; }
  bool HasAtLeastOneRef() const { return ref_count_ >= 1; }

 protected:
  RefCountedBase() = default;
  ~RefCountedBase() = default;

  void AddRefImpl() const {
    CHECK(ref_count_ != kMaxRefCount) << "reference count overflow";
    ++ref_count_;
  }
  // True when the last reference went away.
  bool ReleaseImpl() const {
    DCHECK(ref_count_ > 0);
    return --ref_count_ == 0;
  }

  // Lets a test reach the maximum without four billion AddRef calls.
  void SetRefCountForTesting(uint32_t count) const { ref_count_ = count; }

 private:
  mutable uint32_t ref_count_ = 0;
};

class RefCountedThreadSafeBase {
 public:
  RefCountedThreadSafeBase(const RefCountedThreadSafeBase&) = delete;
  RefCountedThreadSafeBase& operator=(const RefCountedThreadSafeBase&) = delete;

  bool HasOneRef() const { return ref_count_.load(std::memory_order_acquire) == 1; }
  bool HasAtLeastOneRef() const { return ref_count_.load(std::memory_order_acquire) >= 1; }

 protected:
  RefCountedThreadSafeBase() = default;
  ~RefCountedThreadSafeBase() = default;

  void AddRefImpl() const {
    uint32_t previous = ref_count_.fetch_add(1, std::memory_order_relaxed);
    CHECK(previous != kMaxRefCount) << "reference count overflow";
  }
  bool ReleaseImpl() const {
    // acq_rel: every write made through other references happens before the deleting thread's destructor.
    uint32_t previous = ref_count_.fetch_sub(1, std::memory_order_acq_rel);
    DCHECK(previous > 0);
    return previous == 1;
  }

  void SetRefCountForTesting(uint32_t count) const { ref_count_.store(count, std::memory_order_relaxed); }

 private:
  mutable std::atomic<uint32_t> ref_count_{0};
};

}  // namespace subtle

template <class T>
class RefCounted : public subtle::RefCountedBase {
 public:
  void AddRef() const { AddRefImpl(); }
  void Release() const {
    if (ReleaseImpl()) delete static_cast<const T*>(this);
  }

 protected:
  RefCounted() = default;
  ~RefCounted() = default;
};

template <class T, typename Traits>
class RefCountedThreadSafe;

// How a thread-safe object is destroyed when its last reference goes. A type may supply its own traits, for
// example to delete itself on a particular thread.
template <typename T>
struct DefaultRefCountedThreadSafeTraits {
  static void Destruct(const T* object) {
    RefCountedThreadSafe<T, DefaultRefCountedThreadSafeTraits>::DeleteInternal(object);
  }
};

template <class T, typename Traits = DefaultRefCountedThreadSafeTraits<T>>
class RefCountedThreadSafe : public subtle::RefCountedThreadSafeBase {
 public:
  void AddRef() const { AddRefImpl(); }
  void Release() const {
    if (ReleaseImpl()) Traits::Destruct(static_cast<const T*>(this));
  }

 protected:
  RefCountedThreadSafe() = default;
  ~RefCountedThreadSafe() = default;

 private:
  friend struct DefaultRefCountedThreadSafeTraits<T>;
  static void DeleteInternal(const T* object) { delete object; }
};

// Holds one reference to a RefCounted/RefCountedThreadSafe object (anything with AddRef and Release).
template <class T>
class scoped_refptr {
 public:
  using element_type = T;

  constexpr scoped_refptr() = default;
  constexpr scoped_refptr(std::nullptr_t) {}
  scoped_refptr(T* p) : ptr_(p) {
    if (ptr_) ptr_->AddRef();
  }
  scoped_refptr(const scoped_refptr& other) : scoped_refptr(other.ptr_) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> scoped_refptr(const scoped_refptr<U>& other) : scoped_refptr(other.get()) {}
  scoped_refptr(scoped_refptr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> scoped_refptr(scoped_refptr<U>&& other)
  noexcept : ptr_(other.release()) {}

  ~scoped_refptr() {
    if (ptr_) ptr_->Release();
  }

  scoped_refptr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  scoped_refptr& operator=(T* p) { return *this = scoped_refptr(p); }
  // By value: one body serves copy and move, and self-assignment is safe.
  scoped_refptr& operator=(scoped_refptr other) noexcept {
    swap(other);
    return *this;
  }

  T* get() const { return ptr_; }
  T& operator*() const {
    DCHECK(ptr_);
    return *ptr_;
  }
  T* operator->() const {
    DCHECK(ptr_);
    return ptr_;
  }
  explicit operator bool() const { return ptr_ != nullptr; }

  void reset() { scoped_refptr().swap(*this); }
  // Gives up the reference without releasing it; the caller now owns it.
  [[nodiscard]] T* release() { return std::exchange(ptr_, nullptr); }
  void swap(scoped_refptr& other) noexcept { std::swap(ptr_, other.ptr_); }

  template <typename U>
  bool operator==(const scoped_refptr<U>& other) const {
    return ptr_ == other.get();
  }
  template <typename U>
  bool operator==(const U* other) const {
    return ptr_ == other;
  }
  bool operator==(std::nullptr_t) const { return ptr_ == nullptr; }
  template <typename U>
  auto operator<=>(const scoped_refptr<U>& other) const {
    return ptr_ <=> other.get();
  }

 private:
  T* ptr_ = nullptr;
};

template <typename T, typename... Args>
scoped_refptr<T> MakeRefCounted(Args&&... args) {
  return scoped_refptr<T>(new T(std::forward<Args>(args)...));
}

// Adds a reference to an object that some other code already counts.
template <typename T>
scoped_refptr<T> WrapRefCounted(T* object) {
  return scoped_refptr<T>(object);
}

}  // namespace base

using base::scoped_refptr;
