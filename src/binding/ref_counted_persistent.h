#pragma once

// A script value kept alive by counted references that native code may hold on any thread.
//
//   scoped_refptr<binding::RefCountedPersistent<v8::Function>> listener =
//       binding::RefCountedPersistent<v8::Function>::Create(isolate, function);
//   worker->PostTask(base::BindOnce(&Work, listener));   // copies add references
//
// The value itself is read only on the thread that created the record (the isolate's thread). The last
// reference may go anywhere: released on another thread, the record is sent back to its own thread and freed
// there, since its handle must be disposed where the isolate lives.

#include <v8.h>

#include "engine/base/memory/ref_counted.h"
#include "src/binding/owning_thread.h"

namespace binding {

class RefCountedPersistentBase;

struct DeleteOnOwningThreadTraits {
  static void Destruct(const RefCountedPersistentBase* record);
};

class RefCountedPersistentBase
    : public base::RefCountedThreadSafe<RefCountedPersistentBase, DeleteOnOwningThreadTraits> {
 public:
  RefCountedPersistentBase(const RefCountedPersistentBase&) = delete;
  RefCountedPersistentBase& operator=(const RefCountedPersistentBase&) = delete;

 protected:
  RefCountedPersistentBase();
  virtual ~RefCountedPersistentBase();

 private:
  friend struct DeleteOnOwningThreadTraits;

  const OwningThread owning_thread_;
};

template <typename T>
class RefCountedPersistent final : public RefCountedPersistentBase {
 public:
  // A first reference to a new record holding `value`; an empty `value` gives a record holding nothing.
  static scoped_refptr<RefCountedPersistent> Create(v8::Isolate* isolate, v8::Local<T> value) {
    return scoped_refptr<RefCountedPersistent>(new RefCountedPersistent(isolate, value));
  }

  bool IsEmpty() const { return value_.IsEmpty(); }
  // On the isolate's thread only; empty when the record holds nothing.
  v8::Local<T> GetHandle(v8::Isolate* isolate) const {
    if (value_.IsEmpty()) return v8::Local<T>();
    return value_.Get(isolate);
  }

 private:
  RefCountedPersistent(v8::Isolate* isolate, v8::Local<T> value) {
    if (!value.IsEmpty()) value_.Reset(isolate, value);
  }
  ~RefCountedPersistent() override = default;

  v8::Global<T> value_;
};

}  // namespace binding
