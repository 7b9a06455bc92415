#include "src/renderer/context_bridge/promise_forwarding.h"

#include <memory>
#include <optional>
#include <utility>

#include "engine/gin/per_isolate_data.h"
#include "src/binding/function_data_holder.h"
#include "src/binding/promise.h"
#include "src/renderer/context_bridge/bridge_errors.h"
#include "src/renderer/context_bridge/copy_value_across_worlds.h"

namespace context_bridge {
namespace {

// The destination promise, settled with a value already made in its world.
class DestinationPromise : public binding::PromiseBase {
 public:
  using PromiseBase::PromiseBase;

  void SettleWith(bool fulfilled, v8::Local<v8::Value> value) {
    // Nothing when the engine is terminating; nothing is left to settle then.
    static_cast<void>(Settle(fulfilled ? Settlement::kResolve : Settlement::kReject, [&] { return value; }));
  }
};

// What both handlers of one forwarded promise share; the first to run takes the contexts out, so the state is
// used at most once. Its handles go when the isolate is about to be disposed, since the handlers (and with
// them this state) may outlive it.
struct ContextBridgeSharedPromise final : gin::PerIsolateData::DisposeObserver {
  ContextBridgeSharedPromise(v8::Isolate* isolate, v8::Local<v8::Context> source, v8::Local<v8::Context> destination)
      : promise(std::in_place, isolate),
        isolate(isolate),
        source_context(isolate, source),
        destination_context(isolate, destination) {
    gin::PerIsolateData::From(isolate)->AddDisposeObserver(this);
  }

  void OnIsolateWillBeDisposed() override {
    promise.reset();
    source_context.Reset();
    destination_context.Reset();
  }
  void OnIsolateDisposed() override {}

  std::optional<DestinationPromise> promise;
  v8::Isolate* const isolate;
  v8::Global<v8::Context> source_context;
  v8::Global<v8::Context> destination_context;
};

// One handler's native side, alive as long as its function can be called.
class SettlementHandler final : public binding::FunctionDataHolderBase {
 public:
  SettlementHandler(v8::Isolate* isolate, std::shared_ptr<ContextBridgeSharedPromise> state, bool fulfilment)
      : FunctionDataHolderBase(isolate), state_(std::move(state)), fulfilment_(fulfilment) {}

  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
    auto* handler = static_cast<SettlementHandler*>(info.Data().As<v8::External>()->Value());
    handler->Settle(info[0]);
  }

 private:
  ~SettlementHandler() override = default;

  void Settle(v8::Local<v8::Value> settled_value) {
    v8::Isolate* isolate = state_->isolate;
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> source = state_->source_context.Get(isolate);
    v8::Local<v8::Context> destination = state_->destination_context.Get(isolate);
    state_->source_context.Reset();
    state_->destination_context.Reset();
    if (source.IsEmpty() || destination.IsEmpty()) return;
    // Nobody is left to wait in a world that was released.
    if (!IsLiveWorldContext(destination)) return;

    v8::Local<v8::String> failure;
    {
      ContextBridgeObjectCache cache;
      v8::TryCatch try_catch(isolate);
      v8::Local<v8::Value> passed;
      if (CopyValueAcrossWorlds(source, destination, settled_value, source->Global(), &cache,
                                /*support_dynamic_properties=*/false, 0, ErrorTarget::kDestination)
              .ToLocal(&passed)) {
        state_->promise->SettleWith(fulfilment_, passed);
        return;
      }
      if (!try_catch.CanContinue()) {
        try_catch.ReThrow();
        return;
      }
      v8::Local<v8::Message> message = try_catch.Message();
      if (!message.IsEmpty()) failure = message->Get();
    }
    if (failure.IsEmpty()) {
      failure =
          v8::String::NewFromUtf8(isolate, fulfilment_ ? kFulfilmentDidNotPassMessage : kRejectionDidNotPassMessage)
              .ToLocalChecked();
    }
    v8::Local<v8::Value> error;
    {
      v8::Context::Scope scope(destination);
      error = v8::Exception::Error(failure);
    }
    state_->promise->SettleWith(/*fulfilled=*/false, error);
  }

  const std::shared_ptr<ContextBridgeSharedPromise> state_;
  const bool fulfilment_;
};

v8::MaybeLocal<v8::Function> MakeHandler(v8::Local<v8::Context> context,
                                         std::shared_ptr<ContextBridgeSharedPromise> state, bool fulfilment) {
  v8::Isolate* isolate = context->GetIsolate();
  // Owned from here on by the weak external that is the function's data.
  auto* handler = new SettlementHandler(isolate, std::move(state), fulfilment);
  v8::Local<v8::External> data = handler->GetHandle(isolate);
  if (data.IsEmpty()) return {};
  return v8::Function::New(context, &SettlementHandler::Run, data, 1, v8::ConstructorBehavior::kThrow);
}

}  // namespace

v8::MaybeLocal<v8::Promise> ForwardPromise(v8::Local<v8::Context> source_context,
                                           v8::Local<v8::Context> destination_context, v8::Local<v8::Promise> source) {
  v8::Isolate* isolate = source_context->GetIsolate();
  v8::EscapableHandleScope handle_scope(isolate);
  std::shared_ptr<ContextBridgeSharedPromise> state;
  {
    v8::Context::Scope scope(destination_context);
    state = std::make_shared<ContextBridgeSharedPromise>(isolate, source_context, destination_context);
  }
  v8::Local<v8::Promise> destination = state->promise->GetHandle();

  v8::Context::Scope scope(source_context);
  v8::Local<v8::Function> on_fulfilled;
  v8::Local<v8::Function> on_rejected;
  if (!MakeHandler(source_context, state, /*fulfilment=*/true).ToLocal(&on_fulfilled) ||
      !MakeHandler(source_context, state, /*fulfilment=*/false).ToLocal(&on_rejected)) {
    return {};
  }
  if (source->Then(source_context, on_fulfilled, on_rejected).IsEmpty()) return {};
  return handle_scope.Escape(destination);
}

}  // namespace context_bridge
