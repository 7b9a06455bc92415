#include "src/renderer/api/renderer_ipc.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/task_runner.h"
#include "engine/gin/converter.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/message_port.h"
#include "src/binding/cloned_value_converter.h"
#include "src/binding/function_template.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/module_exports.h"
#include "src/binding/structured_clone.h"
#include "src/common/api/message_port.h"
#include "src/renderer/frame_of_object.h"

namespace api {

// Carries one invoke's reply to the IPC object. The connection destroys it unrun when no reply will come (the
// main process dropped the responder, the pipe closed); the object then rejects that invoke, on its own thread.
class RendererIpc::InvokeTicket {
 public:
  InvokeTicket(base::WeakPtr<RendererIpc> owner, uint64_t id)
      : owner_(std::move(owner)), id_(id), runner_(base::SequencedTaskRunner::CurrentDefaultHandle::Get()) {}
  InvokeTicket(const InvokeTicket&) = delete;
  InvokeTicket& operator=(const InvokeTicket&) = delete;
  ~InvokeTicket() {
    if (answered_) return;
    runner_->PostTask(base::BindOnce(&RendererIpc::OnInvokeDropped, owner_, id_));
  }

  static void Answer(std::unique_ptr<InvokeTicket> ticket, ipc::CloneableMessage reply) {
    ticket->answered_ = true;
    if (ticket->owner_) ticket->owner_->OnInvokeReply(ticket->id_, std::move(reply));
  }

 private:
  base::WeakPtr<RendererIpc> owner_;
  const uint64_t id_;
  scoped_refptr<base::SequencedTaskRunner> runner_;
  bool answered_ = false;
};

namespace {

// What the page's calls send is the array of their arguments: the depth limit counts from inside it.
constexpr int kArgumentListLevels = 1;

// Settles an invoke with the main process's answer record: resolved with its result, or rejected with an Error
// of its reason. What is no record (nothing could be read) is the value itself.
void SettleWithAnswer(binding::Promise<v8::Local<v8::Value>>& promise, v8::Local<v8::Context> context,
                      v8::Local<v8::Value> answer) {
  v8::Isolate* isolate = context->GetIsolate();
  if (!answer->IsObject()) {
    promise.Resolve(answer).FromMaybe(false);
    return;
  }
  v8::Local<v8::Object> record = answer.As<v8::Object>();
  // The page's scripts may have changed how a reason becomes a text: what that throws is the rejection.
  v8::TryCatch failure(isolate);
  v8::Local<v8::String> error_key = gin::StringToSymbol(isolate, page_ipc::kAnswerErrorKey);
  bool failed = false;
  v8::Local<v8::Value> value;
  v8::Local<v8::String> reason;
  if (record->Has(context, error_key).To(&failed) && !failed) {
    if (record->Get(context, gin::StringToSymbol(isolate, page_ipc::kAnswerResultKey)).ToLocal(&value)) {
      promise.Resolve(value).FromMaybe(false);
      return;
    }
  } else if (failed && record->Get(context, error_key).ToLocal(&value) && value->ToString(context).ToLocal(&reason)) {
    promise.Reject(v8::Exception::Error(reason)).FromMaybe(false);
    return;
  }
  if (failure.HasCaught() && failure.CanContinue()) promise.Reject(failure.Exception()).FromMaybe(false);
}

}  // namespace

gin::WrapperInfo RendererIpc::kWrapperInfo;

// static
gin::Handle<RendererIpc> RendererIpc::Create(v8::Isolate* isolate, web::Frame& frame, v8::Local<v8::Context> context,
                                             ipc::PendingRemote<page_ipc::BrowserApi> browser_api) {
  return gin::CreateHandle(
      isolate, std::unique_ptr<RendererIpc>(new RendererIpc(isolate, frame, context, std::move(browser_api))));
}

RendererIpc::RendererIpc(v8::Isolate* isolate, web::Frame& frame, v8::Local<v8::Context> context,
                         ipc::PendingRemote<page_ipc::BrowserApi> browser_api)
    : isolate_(isolate), frame_(&frame), creation_context_(isolate, context) {
  frame_->AddObserver(this);
  if (browser_api.is_valid()) browser_api_.Bind(std::move(browser_api));
}

RendererIpc::~RendererIpc() {
  weak_factory_.InvalidateWeakPtrs();
  browser_api_.reset();
  creation_context_.Reset();
  if (frame_) frame_->RemoveObserver(this);
}

void RendererIpc::WillReleaseScriptContext(v8::Local<v8::Context> context, int /*world_id*/) {
  if (creation_context_.Get(isolate_) == context) Unbind();
}

void RendererIpc::OnFrameDestroyed() {
  Unbind();
  // The frame goes right after this notice, and its observer list with it.
  frame_ = nullptr;
}

bool RendererIpc::CheckBound(const binding::ErrorRaiser& errors) const {
  if (browser_api_.is_bound()) return true;
  errors.ThrowError(kIpcUnboundMessage);
  return false;
}

void RendererIpc::Unbind() {
  browser_api_.reset();
  // Nothing can answer them any more: each settles now, once.
  std::map<uint64_t, binding::Promise<v8::Local<v8::Value>>> waiting = std::move(waiting_invokes_);
  waiting_invokes_.clear();
  for (auto& [id, promise] : waiting) promise.RejectWithErrorMessage(kIpcUnboundMessage).FromMaybe(false);
  ReleaseWrapperWhenIdle();
}

void RendererIpc::Send(v8::Isolate* isolate, binding::ErrorRaiser errors, bool internal, const std::string& channel,
                       v8::Local<v8::Value> value) {
  if (!CheckBound(errors)) return;
  ipc::CloneableMessage message;
  if (!binding::SerializeValue(isolate, value, &message, kArgumentListLevels)) return;
  browser_api_->Message(internal, channel, std::move(message));
}

v8::Local<v8::Value> RendererIpc::SendSync(v8::Isolate* isolate, binding::ErrorRaiser errors, bool internal,
                                           const std::string& channel, v8::Local<v8::Value> value) {
  if (!CheckBound(errors)) return {};
  ipc::CloneableMessage message;
  if (!binding::SerializeValue(isolate, value, &message, kArgumentListLevels)) return {};
  // Blocks this thread until the main process answers; no answer (the reply dropped, the pipe closed, the
  // main process gone) reads as null.
  std::optional<std::tuple<ipc::CloneableMessage>> reply =
      browser_api_.SyncCall(&page_ipc::BrowserApi::MessageSync, internal, channel, std::move(message));
  if (!reply) return v8::Null(isolate);
  return binding::DeserializeValue(isolate, std::get<0>(*reply));
}

void RendererIpc::SendToHost(v8::Isolate* isolate, binding::ErrorRaiser errors, const std::string& channel,
                             v8::Local<v8::Value> value) {
  if (!CheckBound(errors)) return;
  ipc::CloneableMessage message;
  if (!binding::SerializeValue(isolate, value, &message, kArgumentListLevels)) return;
  browser_api_->MessageHost(channel, std::move(message));
}

v8::Local<v8::Value> RendererIpc::Invoke(v8::Isolate* isolate, binding::ErrorRaiser errors, bool internal,
                                         const std::string& channel, v8::Local<v8::Value> value) {
  if (!CheckBound(errors)) return {};
  ipc::CloneableMessage message;
  if (!binding::SerializeValue(isolate, value, &message, kArgumentListLevels)) return {};
  binding::Promise<v8::Local<v8::Value>> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  const uint64_t id = next_invoke_id_++;
  waiting_invokes_.emplace(id, std::move(promise));
  if (keep_alive_.IsEmpty()) {
    v8::Local<v8::Object> wrapper;
    if (GetWrapper(isolate).ToLocal(&wrapper)) keep_alive_.Reset(isolate, wrapper);
  }
  auto ticket = std::make_unique<InvokeTicket>(weak_factory_.GetWeakPtr(), id);
  browser_api_->Invoke(internal, channel, std::move(message), base::BindOnce(&InvokeTicket::Answer, std::move(ticket)));
  return handle;
}

void RendererIpc::OnInvokeReply(uint64_t id, ipc::CloneableMessage reply) {
  auto it = waiting_invokes_.find(id);
  if (it == waiting_invokes_.end()) return;
  binding::Promise<v8::Local<v8::Value>> promise = std::move(it->second);
  waiting_invokes_.erase(it);
  {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = promise.GetContext();
    binding::MicrotaskGuard microtasks(isolate_, context->GetMicrotaskQueue(), /*skip_checkpoint=*/false,
                                       v8::MicrotasksScope::kRunMicrotasks);
    v8::Context::Scope context_scope(context);
    SettleWithAnswer(promise, context, binding::DeserializeValue(isolate_, reply));
  }
  ReleaseWrapperWhenIdle();
}

void RendererIpc::OnInvokeDropped(uint64_t id) {
  auto it = waiting_invokes_.find(id);
  if (it == waiting_invokes_.end()) return;
  binding::Promise<v8::Local<v8::Value>> promise = std::move(it->second);
  waiting_invokes_.erase(it);
  promise.RejectWithErrorMessage(kInvokeNoReplyMessage).FromMaybe(false);
  ReleaseWrapperWhenIdle();
}

void RendererIpc::ReleaseWrapperWhenIdle() {
  if (waiting_invokes_.empty()) keep_alive_.Reset();
}

void RendererIpc::PostMessage(v8::Isolate* isolate, binding::ErrorRaiser errors, const std::string& channel,
                              v8::Local<v8::Value> message, binding::CallArguments* args) {
  if (!CheckBound(errors)) return;
  ipc::TransferableMessage transferable;
  if (!binding::SerializeValue(isolate, message, &transferable)) return;
  v8::Local<v8::Value> transfer = args->PeekNext();
  std::vector<v8::Local<v8::Value>> elements;
  if (!transfer.IsEmpty() && !transfer->IsUndefined()) {
    if (!transfer->IsArray()) return errors.ThrowTypeError(kTransferListTypeError);
    // A getter of the list may throw: its exception is the result.
    if (!web::ReadTransferList(isolate->GetCurrentContext(), transfer.As<v8::Array>(), &elements)) return;
  }
  // The getters may have ended the frame or the context.
  if (!CheckBound(errors)) return;
  // The whole list is checked before any port leaves the page: a bad element costs the page none of its ports.
  base::Expected<std::vector<ipc::MessagePortDescriptor>, web::TransferListFailure> ports =
      web::DisentanglePorts(elements);
  if (!ports.has_value()) return errors.ThrowTypeError(kTransferListTypeError);
  transferable.ports = std::move(ports).value();
  browser_api_->ReceivePostMessage(channel, std::move(transferable));
}

gin::ObjectTemplateBuilder RendererIpc::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  auto member = [isolate](auto method) {
    return binding::CreateMemberFunctionTemplate(isolate, method, kRendererIpcTypeName);
  };
  // The five members, in this order.
  return gin::ObjectTemplateBuilder(isolate, kRendererIpcTypeName)
      .SetMethod("send", member(&RendererIpc::Send))
      .SetMethod("sendSync", member(&RendererIpc::SendSync))
      .SetMethod("sendToHost", member(&RendererIpc::SendToHost))
      .SetMethod("invoke", member(&RendererIpc::Invoke))
      .SetMethod("postMessage", member(&RendererIpc::PostMessage));
}

void InitializeIpcModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/, v8::Local<v8::Context> context,
                         void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  // Outside a frame there is nothing to talk for: the module loads without its export.
  web::Frame* frame = renderer::FrameOfContext(context);
  if (!frame) return;
  ipc::PendingRemote<page_ipc::BrowserApi> pending;
  if (ipc::Connection* connection = frame->client() ? frame->client()->BrowserConnection() : nullptr) {
    ipc::BindInterface(*connection, static_cast<uint32_t>(frame->routing_id()),
                       pending.InitWithNewPipeAndPassReceiver());
  }
  gin::Handle<RendererIpc> ipc = RendererIpc::Create(isolate, *frame, context, std::move(pending));
  if (ipc.IsEmpty()) return;
  binding::ModuleExports(exports, context).Set(kIpcExport, ipc.ToV8());
}

}  // namespace api
