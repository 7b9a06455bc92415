#pragma once

// Promises that native members hand to scripts and settle later.
//
//   v8::Local<v8::Promise> Session::ClearCache(v8::Isolate* isolate) {
//     binding::Promise<void> promise(isolate);
//     v8::Local<v8::Promise> handle = promise.GetHandle();
//     worker->PostTask(base::BindOnce(&ClearOnWorker, std::move(promise)));
//     return handle;
//   }
//   void ClearOnWorker(binding::Promise<void> promise) {
//     ...
//     binding::Promise<void>::ResolvePromise(std::move(promise));   // back on the isolate's thread
//   }
//
// A promise belongs to the thread it was created on (the isolate's). Resolve and Reject are called there;
// ResolvePromise may be called anywhere and sends the settlement home when called elsewhere. A promise may be
// moved to and dropped on any thread: moving never touches the engine, and handles dropped elsewhere are
// disposed back on the owning thread.
//
// Settling runs in the context that was current at creation, inside a microtask guard that does not skip its
// checkpoint: in the main process everything queued before the settlement has run first.

#include <v8.h>

#include <memory>
#include <string_view>

#include "engine/base/logging.h"
#include "src/binding/converter.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/owning_thread.h"

namespace binding {

class PromiseBase {
 public:
  // Creates the promise in the isolate's current context.
  explicit PromiseBase(v8::Isolate* isolate);
  PromiseBase(PromiseBase&& other) noexcept;
  PromiseBase& operator=(PromiseBase&& other) noexcept;
  PromiseBase(const PromiseBase&) = delete;
  PromiseBase& operator=(const PromiseBase&) = delete;
  ~PromiseBase();

  // Null once moved from.
  v8::Isolate* isolate() const { return isolate_; }

  // Each empty once moved from, or once the isolate's teardown has begun.
  v8::Local<v8::Promise> GetHandle() const;
  v8::Local<v8::Context> GetContext() const;
  v8::Local<v8::Promise::Resolver> GetInner() const;

  // Just(false), with nothing settled, when the promise was moved from, its value could not be made or its
  // isolate is being torn down;
  // Nothing when the engine threw (for instance while terminating). A promise settles once; later
  // settlements are ignored by the engine.
  v8::Maybe<bool> Reject(v8::Local<v8::Value> value);
  // Rejects with a new Error whose message is `message` (UTF-8).
  v8::Maybe<bool> RejectWithErrorMessage(std::string_view message);

 protected:
  enum class Settlement { kResolve, kReject };

  // Settles with the value that `make_value` builds in the creation context, inside the guard.
  template <typename MakeValue>
  v8::Maybe<bool> Settle(Settlement settlement, MakeValue&& make_value) {
    if (!IsSettleable()) return v8::Just(false);
    DCHECK(owning_thread_.IsCurrent());
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = GetContext();
    MicrotaskGuard microtasks(isolate_, context->GetMicrotaskQueue(), /*skip_checkpoint=*/false,
                              v8::MicrotasksScope::kRunMicrotasks);
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Value> value = make_value();
    if (value.IsEmpty()) return v8::Just(false);
    return SettleWith(settlement, context, value);
  }

  const OwningThread& owning_thread() const { return owning_thread_; }

 private:
  struct Handles;

  // False once moved from or once the isolate's teardown has released the handles; touches no isolate.
  bool IsSettleable() const;
  v8::Maybe<bool> SettleWith(Settlement settlement, v8::Local<v8::Context> context, v8::Local<v8::Value> value);
  // Disposes the handles, on the owning thread.
  void Clear();

  v8::Isolate* isolate_ = nullptr;
  // Kept on the heap so that moving a promise, which may happen on any thread, only moves a pointer.
  std::unique_ptr<Handles> handles_;
  OwningThread owning_thread_;
};

// A promise resolved with a T, converted with binding::Converter<T>.
template <typename T>
class Promise : public PromiseBase {
 public:
  using PromiseBase::PromiseBase;

  v8::Maybe<bool> Resolve(const T& value) {
    return Settle(Settlement::kResolve, [&] { return Converter<T>::ToScript(isolate(), value); });
  }
};

template <>
class Promise<void> : public PromiseBase {
 public:
  using PromiseBase::PromiseBase;

  // Resolves with undefined.
  v8::Maybe<bool> Resolve();

  // Resolves `promise` from any thread: at once on the owning thread, otherwise by a task posted there (the
  // promise is still pending when this returns). `promise` is empty afterwards.
  static void ResolvePromise(Promise<void> promise);

  // A promise already resolved with undefined, in the isolate's current context.
  static v8::Local<v8::Promise> ResolvedPromise(v8::Isolate* isolate);
};

}  // namespace binding
