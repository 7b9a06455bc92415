/*
 * Carries script calls to the page's debugging agent and its answers back. A command becomes JSON
 * under a fresh id while its promise waits in pending_commands_; the agent's reply comes in
 * through DispatchProtocolMessage, which settles that promise, or emits an event when the message
 * has no id. The held agent reference is the connection state that the methods test. Disconnect
 * and AgentHostClosed both finish in OnConnectionEnded, which drops that reference before scripts
 * can run.
 */
#include "src/browser/devtools/api/debugger.h"

#include <memory>
#include <optional>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/content/browser/web_contents.h"
#include "src/binding/error_raiser.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/locker.h"
#include "src/binding/value_converter.h"

namespace api {

namespace {

// Protocol messages nest no deeper than this, both ways.
constexpr size_t kProtocolNestingLimit = 200;

}  // namespace

// gin recognises the native type behind a script object by this object's address, so there must be
// exactly one.
gin::WrapperInfo Debugger::kWrapperInfo;

// static
gin::Handle<Debugger> Debugger::Create(v8::Isolate* isolate, content::WebContents* web_contents) {
  // The private constructor is out of reach for std::make_unique, hence the plain new.
  return gin::CreateHandle(isolate, std::unique_ptr<Debugger>(new Debugger(isolate, web_contents)));
}

Debugger::Debugger(v8::Isolate* isolate, content::WebContents* web_contents)
    : WebContentsObserver(web_contents), isolate_(isolate) {}

Debugger::~Debugger() {
  DCHECK_ON_MAIN_THREAD();
  // The agent would otherwise call a client that is gone.
  if (agent_host_) agent_host_->DetachClient(this);
}

void Debugger::Connect(gin::Arguments* args) {
  std::string version;
  v8::Local<v8::Value> first = args->PeekNext();
  if (first->IsString()) gin::ConvertFromV8(isolate_, first, &version);
  binding::ErrorRaiser errors(isolate_);
  if (agent_host_) return errors.ThrowTypeError(kDebuggerAlreadyAttachedMessage);
  // A first argument that is not a string leaves version empty, and an empty version skips this
  // check.
  if (!version.empty() && !content::DevToolsAgentHost::IsSupportedProtocolVersion(version)) {
    return errors.ThrowTypeError(kDebuggerVersionMessage);
  }
  scoped_refptr<content::DevToolsAgentHost> agent =
      web_contents() ? content::DevToolsAgentHost::GetOrCreateFor(web_contents()) : nullptr;
  if (!agent) return errors.ThrowTypeError(kDebuggerNoTargetMessage);
  // Stored before attaching, so that a call the agent makes back during AttachClient already finds
  // the connection in place.
  agent_host_ = std::move(agent);
  agent_host_->AttachClient(this);
}

bool Debugger::IsConnected() const { return agent_host_ && agent_host_->IsAttached(); }

void Debugger::Disconnect() {
  if (!agent_host_) return;
  // Detaching needs the reference that OnConnectionEnded drops, so it comes first.
  agent_host_->DetachClient(this);
  OnConnectionEnded();
}

v8::Local<v8::Promise> Debugger::SendProtocolCommand(gin::Arguments* args) {
  binding::Promise<base::Value::Dict> promise(isolate_);
  // Taken now because the promise itself is moved into the map before this method returns.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (!agent_host_) {
    promise.RejectWithErrorMessage(kDebuggerNoTargetMessage);
    return handle;
  }
  std::string method;
  if (!args->PeekNext()->IsString() || !args->GetNext(&method)) {
    promise.RejectWithErrorMessage(kDebuggerMethodMissingMessage);
    return handle;
  }
  base::Value::Dict params;
  if (args->next_index() < args->Length()) {
    // Anything but a plain object sends no parameters.
    if (!binding::ConvertFromScript(isolate_, args->PeekNext(), &params)) params.clear();
    // The conversion only peeked at the value; this step makes the session id the next argument.
    args->Skip();
  }
  std::string session_id;
  // A session argument of another type is ignored and the command goes out without sessionId; only
  // an empty string is refused.
  if (args->PeekNext()->IsString()) {
    gin::ConvertFromV8(isolate_, args->PeekNext(), &session_id);
    if (session_id.empty()) {
      promise.RejectWithErrorMessage(kDebuggerEmptySessionMessage);
      return handle;
    }
  }

  const int32_t id = ++last_command_id_;
  // Must be stored before dispatching, since the reply finds its promise through this map.
  pending_commands_.emplace(id, std::move(promise));
  base::Value::Dict command;
  command.Set("id", id);
  command.Set("method", method);
  if (!params.empty()) command.Set("params", std::move(params));
  if (!session_id.empty()) command.Set("sessionId", session_id);
  std::string json;
  if (!base::JSONWriter::Write(base::Value(std::move(command)), &json, kProtocolNestingLimit)) json.clear();
  // The agent may answer at once, from within this call.
  scoped_refptr<content::DevToolsAgentHost> agent = agent_host_;
  // The local reference keeps the agent alive through its own call, even if a script run by the
  // reply disconnects and clears agent_host_.
  agent->DispatchProtocolMessage(this, json);
  return handle;
}

void Debugger::DispatchProtocolMessage(content::DevToolsAgentHost* /*agent*/, const std::string& message) {
  // Entered from the agent and not through a script binding, so the lock and handle scope are set
  // up here.
  binding::Locker locker(isolate_);
  v8::HandleScope handles(isolate_);
  // Invalid characters are replaced and do not fail the parse, so a reply containing them still
  // settles its promise.
  std::optional<base::Value> parsed =
      base::JSONReader::Read(message, base::JSON_REPLACE_INVALID_CHARACTERS, kProtocolNestingLimit);
  base::Value::Dict* dict = parsed ? parsed->GetIfDict() : nullptr;
  if (!dict) return;

  // A reply with an unknown id is dropped, for instance one whose promise was already rejected
  // when its connection ended.
  if (std::optional<int> id = dict->FindInt("id")) {
    auto pending = pending_commands_.find(*id);
    if (pending == pending_commands_.end()) return;
    // Taken out of the map before settling, because a script run by it may send commands and
    // change the map.
    binding::Promise<base::Value::Dict> promise = std::move(pending->second);
    pending_commands_.erase(pending);
    if (const base::Value::Dict* error = dict->FindDict("error")) {
      const std::string* text = error->FindString("message");
      promise.RejectWithErrorMessage(text ? *text : std::string());
      return;
    }
    const base::Value::Dict* result = dict->FindDict("result");
    // For {"id":3,"result":{"a":1}} command 3 resolves with {a: 1}; a reply with neither error nor
    // result resolves with an empty object.
    promise.Resolve(result ? result->Clone() : base::Value::Dict());
    return;
  }

  const std::string* method = dict->FindString("method");
  if (!method) return;
  v8::Local<v8::Object> wrapper;
  v8::Local<v8::Context> context;
  // Without a script object there is nothing to emit on, and the event is dropped. Its creation
  // context is entered because none need be current when the agent calls.
  if (!GetWrapper(isolate_).ToLocal(&wrapper) || !wrapper->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  const base::Value::Dict* params = dict->FindDict("params");
  const std::string* session_id = dict->FindString("sessionId");
  binding::EmitEvent(isolate_, wrapper, kDebuggerMessageEvent, *method, params ? params->Clone() : base::Value::Dict(),
                     session_id ? *session_id : std::string());
}

void Debugger::AgentHostClosed(content::DevToolsAgentHost* /*agent*/) { OnConnectionEnded(); }

void Debugger::RenderFrameHostChanged(content::RenderFrameHost* /*old_host*/, content::RenderFrameHost* new_host) {
  if (!agent_host_) return;
  content::WebContents* page = content::WebContents::FromRenderFrameHost(new_host);
  if (!page) return;
  // Only the agent's link to the page is renewed; this client stays attached and pending_commands_
  // is left alone.
  agent_host_->DisconnectWebContents();
  agent_host_->ConnectWebContents(page);
}

void Debugger::OnConnectionEnded() {
  // Cleared before any script runs, so a handler of the rejections or of the event may call
  // connect again without being told that the debugger is attached.
  agent_host_ = nullptr;
  binding::Locker locker(isolate_);
  v8::HandleScope handles(isolate_);
  // Settling runs scripts, which may send new commands: those wait for a connection of their own.
  std::map<int32_t, binding::Promise<base::Value::Dict>> pending = std::move(pending_commands_);
  // A moved-from map is valid but not guaranteed to be empty.
  pending_commands_.clear();
  for (auto& [id, promise] : pending) promise.RejectWithErrorMessage(kDebuggerClosedMessage);
  v8::Local<v8::Object> wrapper;
  v8::Local<v8::Context> context;
  if (!GetWrapper(isolate_).ToLocal(&wrapper) || !wrapper->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  binding::EmitEvent(isolate_, wrapper, kDebuggerDisconnectedEvent, std::string(kDebuggerTargetClosedReason));
}

gin::ObjectTemplateBuilder Debugger::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  // Starts from the emitter's template, so that scripts can listen for events on the same object.
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, GetTypeName())
      .SetMethod("connect", &Debugger::Connect)
      .SetMethod("isConnected", &Debugger::IsConnected)
      .SetMethod("disconnect", &Debugger::Disconnect)
      .SetMethod("sendProtocolCommand", &Debugger::SendProtocolCommand);
}

}  // namespace api
