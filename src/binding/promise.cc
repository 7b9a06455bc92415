#include "src/binding/promise.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"

namespace binding {

// Listens for the end of its isolate: a promise can be held past it (by an engine callback that is dropped at
// exit, for instance), and its handles must be released while the isolate still works.
struct PromiseBase::Handles final : gin::PerIsolateData::DisposeObserver {
  explicit Handles(v8::Isolate* isolate) {
    if (gin::PerIsolateData* data = gin::PerIsolateData::From(isolate)) data->AddDisposeObserver(this);
  }

  void OnIsolateWillBeDisposed() override {
    context.Reset();
    resolver.Reset();
  }
  void OnIsolateDisposed() override {}

  v8::Global<v8::Context> context;
  v8::Global<v8::Promise::Resolver> resolver;
};

PromiseBase::PromiseBase(v8::Isolate* isolate) : isolate_(isolate), handles_(std::make_unique<Handles>(isolate)) {
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  CHECK(!context.IsEmpty()) << "promises are made in the current context";
  v8::Local<v8::Promise::Resolver> resolver;
  CHECK(v8::Promise::Resolver::New(context).ToLocal(&resolver)) << "cannot create a promise";
  handles_->context.Reset(isolate, context);
  handles_->resolver.Reset(isolate, resolver);
}

PromiseBase::PromiseBase(PromiseBase&& other) noexcept
    : isolate_(std::exchange(other.isolate_, nullptr)),
      handles_(std::move(other.handles_)),
      owning_thread_(other.owning_thread_) {}

PromiseBase& PromiseBase::operator=(PromiseBase&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  isolate_ = std::exchange(other.isolate_, nullptr);
  handles_ = std::move(other.handles_);
  owning_thread_ = other.owning_thread_;
  return *this;
}

PromiseBase::~PromiseBase() { Clear(); }

void PromiseBase::Clear() {
  isolate_ = nullptr;
  if (!handles_) return;
  // A task that never runs keeps the handles on purpose: the owning thread takes no more tasks, so its isolate
  // is going away, and disposing them here would race with that isolate's thread.
  bool done = owning_thread_.RunOrPost(base::BindOnce([](Handles* handles) { delete handles; }, handles_.release()));
  LOG_IF(WARNING, !done) << "a promise outlived the thread of its isolate";
}

bool PromiseBase::IsSettleable() const { return handles_ && !handles_->resolver.IsEmpty(); }

v8::Local<v8::Promise> PromiseBase::GetHandle() const {
  v8::Local<v8::Promise::Resolver> resolver = GetInner();
  if (resolver.IsEmpty()) return v8::Local<v8::Promise>();
  return resolver->GetPromise();
}

v8::Local<v8::Context> PromiseBase::GetContext() const {
  if (!handles_) return v8::Local<v8::Context>();
  return handles_->context.Get(isolate_);
}

v8::Local<v8::Promise::Resolver> PromiseBase::GetInner() const {
  if (!handles_) return v8::Local<v8::Promise::Resolver>();
  return handles_->resolver.Get(isolate_);
}

v8::Maybe<bool> PromiseBase::Reject(v8::Local<v8::Value> value) {
  return Settle(Settlement::kReject, [&] { return value; });
}

v8::Maybe<bool> PromiseBase::RejectWithErrorMessage(std::string_view message) {
  return Settle(Settlement::kReject, [&]() -> v8::Local<v8::Value> {
    v8::Local<v8::String> text = gin::StringToV8(isolate_, message);
    if (text.IsEmpty()) return v8::Local<v8::Value>();
    return v8::Exception::Error(text);
  });
}

v8::Maybe<bool> PromiseBase::SettleWith(Settlement settlement, v8::Local<v8::Context> context,
                                        v8::Local<v8::Value> value) {
  v8::Local<v8::Promise::Resolver> resolver = GetInner();
  return settlement == Settlement::kResolve ? resolver->Resolve(context, value) : resolver->Reject(context, value);
}

v8::Maybe<bool> Promise<void>::Resolve() {
  return Settle(Settlement::kResolve, [this] { return v8::Undefined(isolate()).As<v8::Value>(); });
}

void Promise<void>::ResolvePromise(Promise<void> promise) {
  if (promise.owning_thread().IsCurrent()) {
    promise.Resolve();
    return;
  }
  OwningThread owning_thread = promise.owning_thread();
  // When the post fails the task is dropped here, and the promise's handles with it (see Clear).
  owning_thread.RunOrPost(base::BindOnce([](Promise<void> pending) { pending.Resolve(); }, std::move(promise)));
}

v8::Local<v8::Promise> Promise<void>::ResolvedPromise(v8::Isolate* isolate) {
  Promise<void> promise(isolate);
  promise.Resolve();
  return promise.GetHandle();
}

}  // namespace binding
