/*
 * Gives scripts one lasting object per frame-tree node, while the engine frame behind it may be
 * replaced or go away. A registry finds handles by node id; FromOrCreate fills it, and Destroyed
 * or the destructor takes entries out. Script methods and properties ask render_frame_host()
 * first, which checks the kept pointer against the engine, and fail with a fixed message when the
 * frame is gone. Messages to the renderer go through a pipe that GetRendererApi binds on demand
 * and that is dropped whenever the frame changes. The module exports the class and two lookups by
 * process and routing id.
 */
#include "src/browser/page/api/frame_handle.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/function_template.h"
#include "src/binding/module_exports.h"
#include "src/binding/promise.h"
#include "src/binding/prototype_builder.h"
#include "src/binding/structured_clone.h"
#include "src/binding/value_converter.h"
#include "src/binding/wrapper_context_scope.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/page/api/frame_converters.h"
#include "src/common/api/message_port.h"

namespace api {
namespace {

// The handles by frame-tree-node id; the map owns none of them.
std::unordered_map<int32_t, FrameHandle*>& Registry() {
  // NoDestructor keeps the map alive to the end of the process, so a handle deleted during
  // shutdown can still look itself up in it.
  static base::NoDestructor<std::unordered_map<int32_t, FrameHandle*>> registry([] {
    std::unordered_map<int32_t, FrameHandle*> map;
    map.max_load_factor(1.0f);
    return map;
  }());
  return *registry;
}

// The function of the class: it only carries the prototype, and makes no handle.
void ConstructNothing(const v8::FunctionCallbackInfo<v8::Value>& /*info*/) {}

// Goes through the frame converter, so listing frames makes handles for those that have none yet.
// The order of the input is kept.
v8::Local<v8::Value> FrameList(v8::Isolate* isolate, const std::vector<content::RenderFrameHost*>& frames) {
  std::vector<v8::Local<v8::Value>> objects;
  objects.reserve(frames.size());
  for (content::RenderFrameHost* frame : frames) objects.push_back(binding::ConvertToScript(isolate, frame));
  return binding::ConvertToScript(isolate, objects);
}

}  // namespace

// Its address is the key under which the class template is stored for each isolate.
gin::WrapperInfo FrameHandle::kWrapperInfo;

// static
FrameHandle* FrameHandle::FromFrameTreeNodeId(int32_t frame_tree_node_id) {
  auto found = Registry().find(frame_tree_node_id);
  return found == Registry().end() ? nullptr : found->second;
}

// static
FrameHandle* FrameHandle::FromRenderFrameHost(content::RenderFrameHost* frame) {
  // Looks up by the frame's node and not by its pointer, so the handle found may at that moment
  // hold another frame of the same node.
  if (!frame) return nullptr;
  return FromFrameTreeNodeId(frame->GetFrameTreeNodeId());
}

// static
std::pair<v8::Local<v8::Object>, FrameHandle*> FrameHandle::FromOrCreate(v8::Isolate* isolate,
                                                                         content::RenderFrameHost* frame) {
  // A null frame gives an empty object and a null handle, which callers test for.
  if (!frame) return {};
  v8::EscapableHandleScope scope(isolate);
  FrameHandle* handle = FromRenderFrameHost(frame);
  // The constructor enters the new handle in the registry, so from here on it has to be either
  // given a script object or deleted.
  if (!handle) handle = new FrameHandle(isolate, frame);
  v8::Local<v8::Object> object = handle->GetWrapper();
  if (object.IsEmpty()) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    // Making the instance can fail, for example while script execution is being terminated, and an
    // empty object must not reach AttachWrapper.
    if (!GetClassTemplate(isolate)->InstanceTemplate()->NewInstance(context).ToLocal(&object)) {
      // Nothing leads to a handle without a script object: it goes again.
      delete handle;
      return {};
    }
    handle->AttachWrapper(isolate, object);
  }
  // This strong reference keeps the script object, and with it the handle, from being collected
  // while the frame node exists, even when no script holds it. Destroyed() lets go of it.
  handle->self_.Reset(isolate, object);
  return {scope.Escape(object), handle};
}

// static
v8::Local<v8::FunctionTemplate> FrameHandle::GetClassTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  // Built once per isolate and then reused, so that all handles of an isolate share one prototype
  // and one class function.
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
  if (!class_template.IsEmpty()) return class_template;
  class_template = v8::FunctionTemplate::New(isolate, &ConstructNothing);
  class_template->SetClassName(gin::StringToSymbol(isolate, kFrameHandleClassName));
  // Without this parent, scripts could not listen for the events that Emit() sends on a handle.
  class_template->Inherit(binding::GetEventEmitterTemplate(isolate));
  // Has to be set before the first instance is made, since the object's internal fields are what
  // ties it to its native handle.
  class_template->InstanceTemplate()->SetInternalFieldCount(kInternalFieldCount);
  binding::PrototypeBuilder(isolate, class_template->PrototypeTemplate(), kFrameHandleClassName)
      .SetMethod("runScript", &FrameHandle::RunScript)
      .SetMethod("refresh", &FrameHandle::Refresh)
      .SetMethod("sendMessage", &FrameHandle::SendMessage)
      .SetMethod("postWithPorts", &FrameHandle::PostWithPorts)
      .SetProperty("treeNodeId", &FrameHandle::GetTreeNodeId)
      .SetProperty("name", &FrameHandle::GetName)
      .SetProperty("systemPid", &FrameHandle::GetSystemPid)
      .SetProperty("childProcessId", &FrameHandle::GetChildProcessId)
      .SetProperty("frameRoutingId", &FrameHandle::GetFrameRoutingId)
      .SetProperty("documentUrl", &FrameHandle::GetDocumentUrl)
      .SetProperty("securityOrigin", &FrameHandle::GetSecurityOrigin)
      .SetProperty("pageVisibility", &FrameHandle::GetPageVisibility)
      .SetProperty("rootFrame", &FrameHandle::GetRootFrame)
      .SetProperty("parentFrame", &FrameHandle::GetParentFrame)
      .SetProperty("childFrames", &FrameHandle::GetChildFrames)
      .SetProperty("subtreeFrames", &FrameHandle::GetSubtreeFrames)
      .Build();
  data->SetFunctionTemplate(&kWrapperInfo, class_template);
  return class_template;
}

// The frame must not be null: its node id is read at once.
FrameHandle::FrameHandle(v8::Isolate* isolate, content::RenderFrameHost* frame)
    : isolate_(isolate), frame_tree_node_id_(frame->GetFrameTreeNodeId()), render_frame_host_(frame) {
  // An id already registered keeps its handle.
  Registry().emplace(frame_tree_node_id_, this);
}

FrameHandle::~FrameHandle() {
  MarkRenderFrameDisposed();
  auto found = Registry().find(frame_tree_node_id_);
  // The entry may belong to another handle. If node 7 is destroyed and a new handle registers for
  // 7, the old object can be collected later, and it must not take the new entry with it.
  if (found != Registry().end() && found->second == this) Registry().erase(found);
  self_.Reset();
}

content::RenderFrameHost* FrameHandle::render_frame_host() const {
  if (disposed_ || !render_frame_host_) return nullptr;
  // The engine's lookup, not only the pointer kept: a frame whose node or page went without telling this
  // handle is gone.
  content::WebContents* page = content::WebContents::FromFrameTreeNodeId(frame_tree_node_id_);
  content::RenderFrameHost* current = page ? page->UnsafeFindFrameByFrameTreeNodeId(frame_tree_node_id_) : nullptr;
  // If the node has moved from frame A to frame B and UpdateRenderFrameHost has not run yet, the
  // lookup gives B while the handle holds A, so the answer is null and not a stale pointer.
  return current == render_frame_host_ ? render_frame_host_ : nullptr;
}

// Leaves the registry entry and the script object in place, so the same handle can be revived by
// UpdateRenderFrameHost. Destroyed() is the step that also gives those up.
void FrameHandle::MarkRenderFrameDisposed() {
  render_frame_host_ = nullptr;
  disposed_ = true;
  // Both ends are dropped together; a receiver kept alone would belong to a pipe whose sender is
  // gone.
  renderer_api_.reset();
  renderer_end_.reset();
}

// Points the handle at the node's new frame. The old pipe leads to the former frame, so it is
// dropped before a new one is bound. The disposed mark has to be cleared first, or GetRendererApi
// would return without binding.
void FrameHandle::UpdateRenderFrameHost(content::RenderFrameHost* frame) {
  disposed_ = false;
  render_frame_host_ = frame;
  renderer_api_.reset();
  renderer_end_.reset();
  GetRendererApi();
}

// Ends the tie to the node for good: after this the id finds no handle, and a later FromOrCreate
// for it makes a new one.
void FrameHandle::Destroyed() {
  MarkRenderFrameDisposed();
  auto found = Registry().find(frame_tree_node_id_);
  if (found != Registry().end() && found->second == this) Registry().erase(found);
  // From here on only scripts keep the object; with it goes this handle.
  self_.Reset();
}

void FrameHandle::DOMContentLoaded() { Emit(kDocumentReadyEvent); }

// Called from native code, so the wrapper's context has to be entered before listeners can run.
// When that cannot be done, no event is sent and the result is false.
bool FrameHandle::Emit(const char* name) {
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return false;
  return binding::EmitPreventableEvent(isolate_, this, name);
}

// Makes sure renderer_api_ is bound, and hands its receiving end to the frame once the frame is
// live. It can be called before every send: a bound pipe is kept, and the receiver is passed on a
// single time.
void FrameHandle::GetRendererApi() {
  if (disposed_) {
    LOG(INFO) << "a disposed frame handle binds no renderer interface";
    return;
  }
  if (!renderer_api_.is_bound()) {
    // The receiver waits in renderer_end_ because the renderer's side of the frame may not be live
    // yet. Calls made meanwhile stay queued in the pipe until a later call here delivers the
    // receiver.
    renderer_end_ = renderer_api_.BindNewPipeAndPassReceiver();
    // The weak pointer turns the handler into a no-op once the handle is deleted.
    renderer_api_.set_disconnect_handler(
        base::BindOnce(&FrameHandle::OnRendererApiDisconnected, weak_factory_.GetWeakPtr()));
  }
  content::RenderFrameHost* frame = render_frame_host();
  // Moving the receiver out leaves renderer_end_ invalid, which is what stops the next call from
  // passing it again.
  if (renderer_end_.is_valid() && frame && frame->IsRenderFrameLive()) {
    frame->GetRemoteAssociatedInterfaces().GetInterface(std::move(renderer_end_));
  }
}

void FrameHandle::OnRendererApiDisconnected() {
  // The next send binds a new pipe; the handle's state stays as it is.
  renderer_api_.reset();
  renderer_end_.reset();
}

// On null an exception is already pending in the script, so callers just return an empty value and
// must not run further script.
content::RenderFrameHost* FrameHandle::LiveFrameOrThrow(binding::CallArguments* args) {
  content::RenderFrameHost* frame = render_frame_host();
  if (!frame) args->ThrowErrorMessage(kFrameDisposedMessage);
  return frame;
}

// Wrong arguments throw at once, while a frame that is gone rejects the returned promise. The
// renderer's answer settles it later.
v8::Local<v8::Promise> FrameHandle::RunScript(binding::CallArguments* args) {
  v8::Isolate* isolate = args->isolate();
  binding::Promise<base::Value> promise(isolate);
  // Taken now because the promise itself is moved into the callback below.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  std::u16string code;
  if (!args->GetNext(&code)) {
    args->ThrowError();
    return handle;
  }
  bool user_gesture = false;
  // The flag may be left out but not passed as another type: runScript("1") uses false, while
  // runScript("1", undefined) has two arguments, the second no boolean, and throws.
  if (args->Length() > 1) {
    v8::Local<v8::Value> flag = args->PeekNext();
    if (!flag->IsBoolean()) {
      args->ThrowErrorMessage(kUserGestureArgumentMessage);
      return handle;
    }
    user_gesture = flag.As<v8::Boolean>()->Value();
  }
  content::RenderFrameHost* frame = render_frame_host();
  if (!frame) {
    promise.RejectWithErrorMessage(kFrameDisposedMessage);
    return handle;
  }
  frame->ExecuteJavaScript(code, /*world_id=*/0, user_gesture, /*wait_for_promise=*/true,
                           base::BindOnce(
                               [](binding::Promise<base::Value> promise, bool failed, base::Value result) {
                                 if (!failed) {
                                   promise.Resolve(result);
                                   return;
                                 }
                                 // The answer arrives outside any script call, so there is neither
                                 // a handle scope nor an entered context. Both are set up here,
                                 // with the context the promise was made in, before the failure
                                 // value is converted to the rejection reason.
                                 v8::Isolate* isolate = promise.isolate();
                                 v8::HandleScope scope(isolate);
                                 v8::Local<v8::Context> context;
                                 if (!promise.GetHandle()->GetCreationContext().ToLocal(&context)) return;
                                 v8::Context::Scope context_scope(context);
                                 v8::Local<v8::Value> reason = binding::ConvertToScript(isolate, result);
                                 if (!reason.IsEmpty()) promise.Reject(reason);
                               },
                               std::move(promise)));
  return handle;
}

// When the frame is gone the result is false and the exception is what the script sees.
bool FrameHandle::Refresh(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  return frame && frame->Reload();
}

// The message is serialized before the frame is checked. Serializing can run the script's own
// getters, which may make the frame go away, so a check made earlier could be out of date by the
// time of sending.
void FrameHandle::SendMessage(binding::CallArguments* args) {
  bool internal = false;
  std::string channel;
  v8::Local<v8::Value> value;
  if (!args->GetNext(&internal) || !args->GetNext(&channel) || !args->GetNext(&value)) return args->ThrowError();
  ipc::CloneableMessage message;
  bool uncloneable = false;
  {
    // The serializer's own complaint gives way to the fixed one, but for the depth limit's, which every road
    // reports alike.
    v8::TryCatch try_catch(args->isolate());
    if (!binding::SerializeValue(args->isolate(), value, &message, /*enclosing_levels=*/1)) {  // the arguments
      // Compared by its ending because V8 puts text such as "Uncaught Error: " in front of the
      // message.
      if (!try_catch.Message().IsEmpty() &&
          gin::V8ToString(args->isolate(), try_catch.Message()->Get()).ends_with(binding::kCloneTooDeepMessage)) {
        try_catch.ReThrow();
        return;
      }
      // Only noted here: an exception thrown inside this block would be caught by try_catch and
      // lost, so the fixed error is thrown after the block has closed.
      uncloneable = true;
    }
  }
  if (uncloneable) return args->ThrowErrorMessage(kMessageNotCloneableMessage);
  if (!LiveFrameOrThrow(args)) return;
  // The check above proves that the handle is not disposed, so this call leaves renderer_api_
  // bound and the send below has a pipe.
  GetRendererApi();
  renderer_api_->Message(internal, std::move(channel), std::move(message));
}

// Sends a value together with message ports. Unlike SendMessage, it lets the serializer's
// exception reach the script unchanged.
void FrameHandle::PostWithPorts(binding::CallArguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::string channel;
  v8::Local<v8::Value> value;
  if (!args->GetNext(&channel) || !args->GetNext(&value)) return args->ThrowError();
  ipc::TransferableMessage message;
  // The serializer's exception is the result.
  if (!binding::SerializeValue(isolate, value, &message)) return;
  MessagePort::MessagePortList ports;
  v8::Local<v8::Value> transfer = args->PeekNext();
  // A missing or undefined list means no ports. Another value has to convert to a list of ports,
  // or the call throws.
  if (!transfer.IsEmpty() && !transfer->IsUndefined() && !binding::ConvertFromScript(isolate, transfer, &ports)) {
    return args->ThrowErrorMessage(kFrameTransferListMessage);
  }
  bool threw = false;
  MessagePort::PortChannelList channels = MessagePort::DisentanglePorts(isolate, ports, &threw);
  // The exception is already set, so nothing is added to it and nothing is sent.
  if (threw) return;
  // The handles move into the message in the order of the script's list.
  for (ipc::MessagePortChannel& port : channels) message.ports.push_back(port.ReleaseHandle());
  if (!LiveFrameOrThrow(args)) return;
  GetRendererApi();
  renderer_api_->ReceivePostMessage(std::move(channel), std::move(message));
}

v8::Local<v8::Value> FrameHandle::GetName(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  if (!frame) return {};
  return binding::ConvertToScript(isolate_, frame->GetFrameName());
}

v8::Local<v8::Value> FrameHandle::GetSystemPid(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  if (!frame) return {};
  content::RenderProcessHost* process = frame->GetProcess();
  // A frame without a process reads as 0 instead of throwing; childProcessId does the same.
  return binding::ConvertToScript(isolate_, static_cast<int64_t>(process ? process->GetPid() : 0));
}

v8::Local<v8::Value> FrameHandle::GetChildProcessId(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  if (!frame) return {};
  content::RenderProcessHost* process = frame->GetProcess();
  return binding::ConvertToScript(isolate_, static_cast<int32_t>(process ? process->GetID() : 0));
}

v8::Local<v8::Value> FrameHandle::GetFrameRoutingId(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  if (!frame) return {};
  return binding::ConvertToScript(isolate_, static_cast<int32_t>(frame->GetRoutingID()));
}

v8::Local<v8::Value> FrameHandle::GetDocumentUrl(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  if (!frame) return {};
  return binding::ConvertToScript(isolate_, frame->GetLastCommittedURL().spec());
}

v8::Local<v8::Value> FrameHandle::GetSecurityOrigin(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  if (!frame) return {};
  return binding::ConvertToScript(isolate_, frame->GetLastCommittedOrigin().Serialize());
}

v8::Local<v8::Value> FrameHandle::GetPageVisibility(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  if (!frame) return {};
  std::string text;
  // Scripts see two states for the engine's three: a page that is hidden but still painting counts
  // as hidden.
  switch (frame->GetVisibilityState()) {
    case content::RenderFrameHost::PageVisibilityState::kVisible:
      text = kVisibilityShown;
      break;
    case content::RenderFrameHost::PageVisibilityState::kHidden:
    case content::RenderFrameHost::PageVisibilityState::kHiddenButPainting:
      text = kVisibilityHidden;
      break;
  }
  return binding::ConvertToScript(isolate_, text);
}

v8::Local<v8::Value> FrameHandle::GetRootFrame(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  if (!frame) return {};
  return binding::ConvertToScript(isolate_, frame->GetMainFrame());
}

v8::Local<v8::Value> FrameHandle::GetParentFrame(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  if (!frame) return {};
  // The topmost frame has a null parent, which FromOrCreate answers with an empty object and the
  // converter turns into script null.
  return binding::ConvertToScript(isolate_, frame->GetParent());
}

v8::Local<v8::Value> FrameHandle::GetChildFrames(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  if (!frame) return {};
  std::vector<content::RenderFrameHost*> children;
  // The walk goes through all descendants, so the parent is compared to keep direct children. If A
  // holds B and B holds C, asking A gives B alone, as C's parent is B. The walk must end before
  // this method returns, since it writes to a local list.
  frame->ForEachRenderFrameHost(base::BindRepeating(
      [](content::RenderFrameHost* parent, std::vector<content::RenderFrameHost*>* children,
         content::RenderFrameHost* visited) {
        if (visited->GetParent() == parent) children->push_back(visited);
      },
      frame, &children));
  return FrameList(isolate_, children);
}

v8::Local<v8::Value> FrameHandle::GetSubtreeFrames(binding::CallArguments* args) {
  content::RenderFrameHost* frame = LiveFrameOrThrow(args);
  if (!frame) return {};
  std::vector<content::RenderFrameHost*> frames;
  // The same walk without the parent test, so deeper frames such as C in that example are listed
  // too.
  frame->ForEachRenderFrameHost(
      base::BindRepeating([](std::vector<content::RenderFrameHost*>* frames,
                             content::RenderFrameHost* visited) { frames->push_back(visited); },
                          &frames));
  return FrameList(isolate_, frames);
}

namespace {

// The module's lookups by (process id, routing id): only once the application is ready.
bool CheckReady(binding::CallArguments* args) {
  // There may be no application object yet, which counts as not ready.
  browser::BrowserApplication* application = browser::BrowserApplication::Get();
  if (application && application->IsReady()) return true;
  args->ThrowErrorMessage(browser::kApplicationNotReadyMessage);
  return false;
}

// Makes a handle for a frame that has none. Ids that match no frame give undefined, not an error.
v8::Local<v8::Value> GetFrame(binding::CallArguments* args, int32_t process_id, int32_t routing_id) {
  if (!CheckReady(args)) return {};
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(process_id, routing_id);
  if (!frame) return v8::Undefined(args->isolate());
  return binding::ConvertToScript(args->isolate(), frame);
}

// Unlike GetFrame, makes nothing: a frame that exists but has no handle also gives undefined. A
// null frame passes through FromRenderFrameHost as a null handle.
v8::Local<v8::Value> FindFrame(binding::CallArguments* args, int32_t process_id, int32_t routing_id) {
  if (!CheckReady(args)) return {};
  FrameHandle* handle = FrameHandle::FromRenderFrameHost(content::RenderFrameHost::FromID(process_id, routing_id));
  v8::Local<v8::Object> object = handle ? handle->GetWrapper() : v8::Local<v8::Object>();
  if (object.IsEmpty()) return v8::Undefined(args->isolate());
  return object;
}

}  // namespace

// Runs when the module is loaded into a context. The native caller need not have entered that
// context, so it is entered here before the class function is made in it.
void InitializeFrameHandleModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                 v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  InstallFrameObjectResolver();
  binding::ModuleExports(exports, context)
      .Set(kFrameHandleClassName,
           FrameHandle::GetClassTemplate(isolate)->GetFunction(context).ToLocalChecked().As<v8::Value>())
      .SetMethod(kGetFrameFunctionName, &GetFrame)
      .SetMethod(kFindFrameFunctionName, &FindFrame);
}

}  // namespace api
