#pragma once

// Weak pointers: references that become null when the object goes away or its factory invalidates them.
//
//   class Controller {
//    public:
//     void Start() { runner->PostTask(base::BindOnce(&Controller::Done, weak_factory_.GetWeakPtr())); }
//    private:
//     void Done();
//     base::WeakPtrFactory<Controller> weak_factory_{this};  // last member: invalidated before the others die
//   };
//
// Weak pointers may be made (GetWeakPtr), copied and passed on any thread, but they must be dereferenced and
// invalidated on one sequence: otherwise the object could die between the check and the use. That is checked
// in debug builds.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/sequence_checker.h"

namespace base {

namespace internal {

// Shared by the owner and every weak pointer it handed out; the owner clears it once.
class WeakReferenceFlag : public RefCountedThreadSafe<WeakReferenceFlag> {
 public:
  WeakReferenceFlag() = default;

  void Invalidate() {
    DCHECK(sequence_checker_.CalledOnValidSequence()) << "weak pointers invalidated on another sequence";
    valid_.store(false, std::memory_order_release);
  }

  bool IsValid() const {
    DCHECK(sequence_checker_.CalledOnValidSequence()) << "weak pointer dereferenced on another sequence";
    return valid_.load(std::memory_order_acquire);
  }

  // Usable on any sequence, but only as a hint: true may turn false at any moment on another sequence.
  bool MaybeValid() const { return valid_.load(std::memory_order_acquire); }

 private:
  friend class RefCountedThreadSafe<WeakReferenceFlag>;
  ~WeakReferenceFlag() = default;

  std::atomic<bool> valid_{true};
  SequenceChecker sequence_checker_;
};

class WeakReference {
 public:
  WeakReference() = default;
  explicit WeakReference(scoped_refptr<WeakReferenceFlag> flag) : flag_(std::move(flag)) {}

  bool IsValid() const { return flag_ && flag_->IsValid(); }
  bool MaybeValid() const { return flag_ && flag_->MaybeValid(); }
  void Reset() { flag_ = nullptr; }

 private:
  scoped_refptr<WeakReferenceFlag> flag_;
};

class WeakReferenceOwner {
 public:
  WeakReferenceOwner() : flag_(MakeRefCounted<WeakReferenceFlag>()) {}
  WeakReferenceOwner(const WeakReferenceOwner&) = delete;
  WeakReferenceOwner& operator=(const WeakReferenceOwner&) = delete;
  ~WeakReferenceOwner() { flag_->Invalidate(); }

  // Leaves the owner unchanged, so another thread may hand out weak pointers too (as long as no invalidation
  // runs at the same time).
  WeakReference GetRef() const { return WeakReference(flag_); }

  // Weak pointers handed out so far become null; later ones use a new flag.
  void Invalidate() {
    if (flag_->HasOneRef()) return;  // none handed out, or all gone: nothing to invalidate
    flag_->Invalidate();
    flag_ = MakeRefCounted<WeakReferenceFlag>();
  }

  bool HasRefs() const { return !flag_->HasOneRef(); }

 private:
  scoped_refptr<WeakReferenceFlag> flag_;
};

}  // namespace internal

template <typename T>
class WeakPtrFactory;

template <typename T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(std::nullptr_t) {}

  template <typename U>
  requires std::is_convertible_v<U*, T*> WeakPtr(const WeakPtr<U>& other)
      : ref_(other.ref_), ptr_(Convert<U>(other.ptr_)) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> WeakPtr(WeakPtr<U>&& other)
      : ref_(std::move(other.ref_)), ptr_(Convert<U>(other.ptr_)) {}

  // Null once the object is gone.
  T* get() const { return ref_.IsValid() ? reinterpret_cast<T*>(ptr_) : nullptr; }

  T& operator*() const {
    T* object = get();
    CHECK(object) << "dereferencing an invalidated weak pointer";
    return *object;
  }
  T* operator->() const {
    T* object = get();
    CHECK(object) << "dereferencing an invalidated weak pointer";
    return object;
  }
  explicit operator bool() const { return get() != nullptr; }

  void reset() {
    ref_.Reset();
    ptr_ = 0;
  }

  // Callable on any sequence. False means the pointer is null for good; true may be stale.
  bool MaybeValid() const { return ref_.MaybeValid(); }

  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  template <typename U>
  friend class WeakPtr;
  friend class WeakPtrFactory<T>;

  WeakPtr(internal::WeakReference ref, T* ptr) : ref_(std::move(ref)), ptr_(reinterpret_cast<uintptr_t>(ptr)) {}

  // The address of a U, as the address of its T part.
  template <typename U>
  static uintptr_t Convert(uintptr_t address) {
    return reinterpret_cast<uintptr_t>(static_cast<T*>(reinterpret_cast<U*>(address)));
  }

  internal::WeakReference ref_;
  // An integer rather than a pointer: the object behind it may be gone, and only get() turns it back into a
  // pointer, once the reference says it is valid.
  uintptr_t ptr_ = 0;
};

template <typename T>
class WeakPtrFactory {
 public:
  explicit WeakPtrFactory(T* ptr) : ptr_(ptr) { DCHECK(ptr); }
  WeakPtrFactory(const WeakPtrFactory&) = delete;
  WeakPtrFactory& operator=(const WeakPtrFactory&) = delete;
  ~WeakPtrFactory() = default;

  WeakPtr<T> GetWeakPtr() const { return WeakPtr<T>(owner_.GetRef(), ptr_); }

  // Pointers handed out so far become null; the factory keeps working for new ones.
  void InvalidateWeakPtrs() { owner_.Invalidate(); }

  bool HasWeakPtrs() const { return owner_.HasRefs(); }

 private:
  internal::WeakReferenceOwner owner_;
  T* ptr_;
};

}  // namespace base
