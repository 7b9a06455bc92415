/*
 * Runs page frames on orders from the main process and carries their requests back to it. Init
 * brings the host pipe; CreateFrame, OpenWindow and DidFinishFrameOwner make frames and share the
 * setup in DidCreateFrame; CommitNavigation loads a document and MaybeFinishLoad decides when it
 * counts as loaded. Frames are known by routing id: settings_ and load_states_ are keyed by it,
 * and pending_executions_ notes it beside each waiting reply. Page script can run inside many of
 * these calls and end the frame or the renderer, so both are looked up again afterwards.
 */
#include "engine/content/renderer/renderer_impl.h"

#include <unistd.h>

#include <tuple>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/values/json_reader.h"
#include "engine/content/app/child_process_clients.h"
#include "engine/content/common/document_content_json.h"
#include "engine/content/common/frame_settings_transfer.h"
#include "engine/content/common/process_dump.h"
#include "engine/content/renderer/devtools_agent.h"
#include "engine/content/renderer/document_content_reader.h"
#include "engine/content/renderer/document_head_reader.h"
#include "engine/net/net_errors.h"
#include "engine/renderer/dom/node.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/media_query_lists.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/script_world.h"
#include "engine/renderer/web/text_search.h"
#include "engine/renderer/web/user_input_events.h"
#include "engine/renderer/web/window_history_members.h"
#include "engine/renderer/web/window_page_members.h"
#include "engine/ui/gfx/jpeg_codec.h"
#include "engine/ui/gfx/png_codec.h"

namespace content {

namespace {

constexpr char kAboutBlank[] = "about:blank";

// The text of a script the main process loaded for `frame` with `load`; none when it did not load.
template <typename Load>
std::optional<std::string> LoadScriptText(ipc::Remote<RendererHost>& host, Load load, const web::Frame& frame,
                                          const net::Url& url) {
  // Blocks until the main process answers. The first field of the answer is an error code, 0 for
  // success, and the last holds the bytes.
  std::optional<std::tuple<int32_t, std::string, std::vector<uint8_t>>> result =
      host.SyncCall(load, frame.routing_id(), url.spec());
  if (!result || std::get<0>(*result) != 0) return std::nullopt;
  const std::vector<uint8_t>& bytes = std::get<2>(*result);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Settles one execution that waits for a promise: data is [renderer, execution id, fulfilled].
class ExecutionSettler {
 public:
  // Both the fulfil and the reject handler of a promise come here, told apart by the third entry
  // of their data.
  static void Settle(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Local<v8::Array> data = info.Data().As<v8::Array>();
    v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
    auto* renderer = static_cast<RendererImpl*>(data->Get(context, 0).ToLocalChecked().As<v8::External>()->Value());
    const int id = data->Get(context, 1).ToLocalChecked().As<v8::Int32>()->Value();
    const bool fulfilled = data->Get(context, 2).ToLocalChecked()->IsTrue();
    auto found = renderer->pending_executions_.find(id);
    // The execution may have been failed already, by a navigation or the end of its frame; its
    // reply has then been given and there is nothing to settle.
    if (found == renderer->pending_executions_.end()) return;
    // The reply is taken out and the entry erased before it runs, so that nothing the reply sets
    // off can find and answer it again.
    base::OnceCallback<void(bool, std::string)> reply = std::move(found->second.second);
    renderer->pending_executions_.erase(found);
    if (fulfilled) {
      std::move(reply).Run(
          false, web::JsonTextOf(context,
                                 info.Length() > 0 ? info[0] : v8::Local<v8::Value>(v8::Undefined(info.GetIsolate()))));
    } else {
      // A rejection is reported as a failure without a value; the reason is not passed on.
      std::move(reply).Run(true, std::string());
    }
  }
};

RendererImpl::RendererImpl(v8::Isolate* isolate, ipc::Connection* connection, ContentRendererClient* client)
    : isolate_(isolate), connection_(connection), client_(client), frames_(isolate) {}

RendererImpl::~RendererImpl() {
  // Scripts still waiting for a promise are answered as failed, so that no caller is left without
  // a reply.
  for (auto& [id, pending] : pending_executions_) std::move(pending.second).Run(true, std::string());
  pending_executions_.clear();
}

void RendererImpl::Bind(ipc::PendingReceiver<RendererControl> receiver) { receiver_.Bind(std::move(receiver)); }

// Null for an unknown frame, and also for one this renderer made itself (an iframe or an opened
// window) until the main process sends settings for it.
const std::string* RendererImpl::SettingsJsonOf(int routing_id) const {
  auto found = settings_.find(routing_id);
  return found == settings_.end() ? nullptr : &found->second;
}

void RendererImpl::Init(ipc::PendingRemote<RendererHost> host, std::string renderer_preferences_json) {
  host_.Bind(std::move(host));
  // Kept as text; RendererPreference parses it when asked.
  renderer_preferences_json_ = std::move(renderer_preferences_json);
}

void RendererImpl::CreateFrame(int32_t routing_id, int32_t frame_tree_node_id, std::optional<int32_t> parent_routing_id,
                               std::optional<int32_t> opener_routing_id, std::string name, std::string settings_json) {
  if (frames_.FromRoutingId(routing_id)) {
    // A main frame this renderer made itself (window.open): it takes its page's own settings now.
    UpdateSettings(routing_id, std::move(settings_json));
    return;
  }
  // An opener that is no longer here becomes null, and the frame is made without one.
  web::Frame* opener = opener_routing_id ? frames_.FromRoutingId(*opener_routing_id) : nullptr;
  web::Frame* frame = nullptr;
  if (parent_routing_id) {
    web::Frame* parent = frames_.FromRoutingId(*parent_routing_id);
    // The parent may have gone before this message was handled; the child is then not made.
    if (!parent) return;
    frame = &frames_.CreateChildFrame(*parent, nullptr, routing_id, frame_tree_node_id, name);
  } else {
    frame = &frames_.CreateTopFrame(routing_id, frame_tree_node_id, opener);
    frame->set_name(name);
  }
  // The settings are in place before the client hears of the frame, because DidCreateFrame sets
  // them and then calls RenderFrameCreated.
  DidCreateFrame(*frame, FrameSettingsFromJson(settings_json));
  frame->layout().SetDarkColorScheme(PrefersDarkColorsFromJson(settings_json));
  settings_[routing_id] = std::move(settings_json);
}

// The setup shared by the three ways a frame comes into being. The client is told last, when the
// frame already has its settings, visibility and load state.
void RendererImpl::DidCreateFrame(web::Frame& frame, const web::FrameSettings& settings) {
  frame.set_client(this);
  frame.set_settings(settings);
  // A child frame shows while its page does.
  if (frame.parent()) frame.begin_frames().SetVisible(frame.top()->begin_frames().visible());
  // Starts as neither parsed nor loaded, so a parent that is still loading waits for this frame.
  load_states_[frame.routing_id()] = LoadState();
  if (client_) client_->RenderFrameCreated(frame);
}

bool RendererImpl::BindFrameInterface(uint32_t routing_id, const std::string& name, ipc::Connection& connection,
                                      uint32_t endpoint) {
  web::Frame* frame = frames_.FromRoutingId(static_cast<int>(routing_id));
  return frame && frame->DispatchInterfaceRequest(name, connection, endpoint);
}

void RendererImpl::DidCreateDocumentElement(web::Frame& frame) {
  if (client_) client_->RunScriptsAtDocumentStart(frame);
}

// Replaces the frame's document and drives it through its stages: the commit is reported, the HTML
// is parsed, the client's document-end scripts run, title and head data are sent, DOMContentLoaded
// fires, and then load may follow. The order is visible to page script and to the main process, so
// steps cannot be swapped freely.
void RendererImpl::CommitNavigation(int32_t routing_id, int64_t navigation_id, std::string url, std::string mime_type,
                                    std::vector<uint8_t> body, bool is_error_page) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  if (!frame) return;
  // Promises of the old document may never settle once it is replaced, so their executions are
  // answered as failed now.
  FailExecutionsOf(routing_id);
  // The frames of the old document go with it.
  while (web::Frame* child = frame->first_child()) frames_.DestroyFrame(*child);
  // Back to neither parsed nor loaded, so that a parent still loading waits for the new document.
  load_states_[routing_id] = LoadState();
  // Sent before parsing, so that what the new document's scripts ask of the main process comes
  // after the news of the commit.
  host_->DidCommitNavigation(routing_id, navigation_id, url);
  const net::Url document_url(url);
  v8::HandleScope handle_scope(isolate_);
  if (is_error_page) {
    frame->CommitDocument(document_url);
    // An error page counts as parsed and loaded at once. MaybeFinishLoad therefore never fires a
    // load event or sends DidFinishLoad for it, but a parent waiting for this frame can go on.
    load_states_[routing_id] = LoadState{true, true};
    MaybeFinishLoad(frame->parent());
    return;
  }
  // Script run while parsing can delete this renderer or the frame. The weak pointer must be
  // tested first, since frames_ is a member; the frame is then compared by address with what its
  // id now finds, without being dereferenced.
  base::WeakPtr<RendererImpl> alive = weak_factory_.GetWeakPtr();
  web::LoadHtmlDocument(*frame, document_url, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                        this);
  if (!alive || frames_.FromRoutingId(routing_id) != frame) return;
  if (client_) {
    // Runs once the tree is complete but before the page hears DOMContentLoaded.
    client_->RunScriptsAtDocumentEnd(*frame);
    if (!alive || frames_.FromRoutingId(routing_id) != frame) return;
  }
  // Reported only for a document that shows something, and before the end of parsing is reported.
  if (frame->DocumentHasContent()) frame->NotifyMeaningfulLayout(web::FrameObserver::MeaningfulLayout::kFirstNonEmpty);
  frame->NotifyMeaningfulLayout(web::FrameObserver::MeaningfulLayout::kFinishedParsing);
  host_->TitleChanged(routing_id, base::UTF8ToUTF16(frame->document().title()));
  // Theme colour and icons belong to the page, so only a main frame sends them. The colour is sent
  // even when there is none; an empty icon list is not sent.
  if (!frame->parent()) {
    host_->DidChangeThemeColor(routing_id, ReadThemeColor(frame->document()));
    std::vector<std::string> icon_urls = ReadIconUrls(frame->document(), document_url);
    if (!icon_urls.empty()) host_->UpdateFaviconUrls(routing_id, std::move(icon_urls));
  }
  for (const char* event : {"readystatechange", "DOMContentLoaded"}) {
    DispatchMainWorldEvent(*frame, event);
    if (!alive || frames_.FromRoutingId(routing_id) != frame) return;
  }
  host_->DOMContentLoaded(routing_id);
  // Set only after DOMContentLoaded has been dispatched. Until then MaybeFinishLoad turns back at
  // this frame, so a child or subresource that finishes early cannot bring the load event forward.
  load_states_[routing_id].parsed = true;
  MaybeFinishLoad(frame);
}

// Marks a frame loaded if nothing holds it back, then tries its parent, and so on up the tree. It
// is called whenever something a frame waits for may have ended, and does nothing if more is left.
// For a parsed parent with two children, the end of the first stops at the second; the end of the
// second climbs on and completes the parent.
void RendererImpl::MaybeFinishLoad(web::Frame* frame) {
  while (frame) {
    LoadState& state = load_states_[frame->routing_id()];
    // A frame waits for its own parsing and for its delaying loads. One already loaded ends the
    // walk, which keeps the load event to one for each committed document.
    if (!state.parsed || state.loaded || frame->subresource_loader().loads_delaying_load() > 0) return;
    for (web::Frame* child = frame->first_child(); child; child = child->next_sibling()) {
      if (!load_states_[child->routing_id()].loaded) return;
    }
    // Set before any script runs: a listener that ends another load calls back into this method
    // and must find the frame done.
    state.loaded = true;
    frame->set_ready_state("complete");
    frame->NotifyMeaningfulLayout(web::FrameObserver::MeaningfulLayout::kFinishedLoading);
    // Copied while the frame surely exists; after a dispatch, the id is what tells whether it
    // still does.
    const int routing_id = frame->routing_id();
    base::WeakPtr<RendererImpl> alive = weak_factory_.GetWeakPtr();
    for (const char* event : {"readystatechange", "load"}) {
      DispatchMainWorldEvent(*frame, event);
      if (!alive || frames_.FromRoutingId(routing_id) != frame) return;
    }
    host_->DidFinishLoad(routing_id);
    if (client_) {
      // Comes after the load event and after the main process was told, as the last step for this
      // frame.
      client_->RunScriptsAtDocumentIdle(*frame);
      if (!alive || frames_.FromRoutingId(routing_id) != frame) return;
    }
    frame = frame->parent();
  }
}

void RendererImpl::DeleteFrame(int32_t routing_id) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  if (!frame) return;
  // Must come before the frame is destroyed, because it walks the frame's subtree to find the ids.
  ForgetFrames(*frame);
  frames_.DestroyFrame(*frame);
}

// Drops the side data of a frame and its descendants, and answers their waiting executions as
// failed. The frames themselves are left for the caller to destroy.
void RendererImpl::ForgetFrames(web::Frame& root) {
  for (web::Frame* f = &root; f; f = web::NextFrameInPreOrder(f, &root)) {
    FailExecutionsOf(f->routing_id());
    load_states_.erase(f->routing_id());
    settings_.erase(f->routing_id());
  }
}

void RendererImpl::UpdateSettings(int32_t routing_id, std::string settings_json) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  if (!frame) return;
  frame->set_settings(FrameSettingsFromJson(settings_json));
  frame->layout().SetDarkColorScheme(PrefersDarkColorsFromJson(settings_json));
  settings_[routing_id] = std::move(settings_json);
  // Last, so that media query listeners run against the new settings and colour scheme.
  EvaluateMediaQueries(routing_id);
}

void RendererImpl::EvaluateMediaQueries(int32_t routing_id) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  if (!frame) return;
  for (int world_id : frame->script_contexts().WorldIds()) {
    // A listener may have ended the frame, or the world.
    frame = frames_.FromRoutingId(routing_id);
    if (!frame || !frame->script_contexts().HasContext(world_id)) return;
    v8::HandleScope handle_scope(isolate_);
    web::EvaluateMediaQueryLists(frame->script_contexts().ExistingContext(world_id));
  }
}

void RendererImpl::UpdateRendererPreferences(std::string renderer_preferences_json) {
  renderer_preferences_json_ = std::move(renderer_preferences_json);
}

// Runs code in one world of a frame and answers with (failed, JSON of the value). A missing frame,
// a world without a context, a syntax error and a thrown exception all give (true, empty). With
// wait_for_promise, a promise as the result delays the answer until it settles; otherwise the
// promise itself is turned into JSON like any other value.
void RendererImpl::ExecuteScript(int32_t routing_id, int32_t world_id, std::u16string code, bool has_user_gesture,
                                 bool wait_for_promise, base::OnceCallback<void(bool, std::string)> reply) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  if (!frame) {
    std::move(reply).Run(true, std::string());
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = frame->script_contexts().ContextForWorld(world_id);
  if (context.IsEmpty()) {
    std::move(reply).Run(true, std::string());
    return;
  }
  v8::Context::Scope context_scope(context);
  // Queued promise jobs run when the outermost such scope closes. A promise that is already
  // settled can thus be answered as this method returns, after the handlers below were attached.
  v8::MicrotasksScope microtasks(isolate_, v8::MicrotasksScope::kRunMicrotasks);
  // Catches what compiling or running throws, so that it does not travel on to the caller; the
  // empty handles below show the failure.
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::String> source;
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  // The conditions stop at the first step that fails, so code that does not compile is not run.
  if (!v8::String::NewFromTwoByte(isolate_, reinterpret_cast<const uint16_t*>(code.data()), v8::NewStringType::kNormal,
                                  static_cast<int>(code.size()))
           .ToLocal(&source) ||
      !v8::Script::Compile(context, source).ToLocal(&script) || !script->Run(context).ToLocal(&result)) {
    std::move(reply).Run(true, std::string());
    return;
  }
  if (!wait_for_promise || !result->IsPromise()) {
    std::move(reply).Run(false, web::JsonTextOf(context, result));
    return;
  }
  // The handlers get a number and not the reply itself: only one of the two will run, and a
  // navigation may take the reply first. Whoever removes the entry from pending_executions_ gives
  // the answer.
  const int id = next_execution_id_++;
  pending_executions_.emplace(id, std::make_pair(routing_id, std::move(reply)));
  auto make_settler = [&](bool fulfilled) {
    v8::Local<v8::Array> data = v8::Array::New(isolate_, 3);
    data->Set(context, 0, v8::External::New(isolate_, this)).Check();
    data->Set(context, 1, v8::Int32::New(isolate_, id)).Check();
    data->Set(context, 2, v8::Boolean::New(isolate_, fulfilled)).Check();
    return v8::Function::New(context, &ExecutionSettler::Settle, data).ToLocalChecked();
  };
  v8::Local<v8::Promise> ignored;
  // If the handlers cannot be attached, this execution could never settle. It is failed here
  // together with the others waiting in the same frame.
  if (!result.As<v8::Promise>()->Then(context, make_settler(true), make_settler(false)).ToLocal(&ignored)) {
    FailExecutionsOf(routing_id);
  }
}

// Answers as failed each execution waiting in this frame and leaves those of other frames alone.
void RendererImpl::FailExecutionsOf(int routing_id) {
  for (auto it = pending_executions_.begin(); it != pending_executions_.end();) {
    if (it->second.first != routing_id) {
      ++it;
      continue;
    }
    base::OnceCallback<void(bool, std::string)> reply = std::move(it->second.second);
    // Erased before the reply runs, so that an execution already answered is not found again;
    // erase also gives the next entry to look at.
    it = pending_executions_.erase(it);
    std::move(reply).Run(true, std::string());
  }
}

// Fires an event at the window of the page's own scripts. The result is read by key dispatch as
// "handled" and by DispatchBeforeUnload as a listener's wish to ask the user.
bool RendererImpl::DispatchMainWorldEvent(web::Frame& frame, const std::string& type,
                                          const std::vector<std::pair<std::string, std::string>>& properties) {
  // Where page script has no context there is nobody to hear the event, so the method ends without
  // asking for one.
  if (!frame.script_contexts().HasContext(web::kMainWorldId)) return false;
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = frame.script_contexts().ExistingContext(web::kMainWorldId);
  return !context.IsEmpty() && web::DispatchWindowEvent(context, type, properties);
}

void RendererImpl::DispatchKeyEvent(int32_t routing_id, std::string type, std::string key, std::string code,
                                    int32_t /*modifiers*/, base::OnceCallback<void(bool)> reply) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  // A frame that is gone counts as not having handled the key, and the caller still gets its
  // answer.
  const bool handled = frame && DispatchMainWorldEvent(*frame, type, {{"key", key}, {"code", code}});
  std::move(reply).Run(handled);
}

void RendererImpl::DispatchMouseEvent(int32_t routing_id, std::string type, double x, double y, int32_t button,
                                      int32_t click_count, int32_t modifiers, int32_t /*viewport_width*/,
                                      int32_t /*viewport_height*/) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  if (!frame) return;
  // The frame's layout is at the view's size already (the page sends it whenever the view changes).
  const dom::Node* hit = frame->layout().ElementAt(x, y);
  // A point over no element goes to the document element, so that the input still has a target.
  if (!hit) hit = frame->document().document_element();
  web::MouseInput input{
      .type = type, .x = x, .y = y, .button = button, .click_count = click_count, .modifiers = modifiers};
  web::DeliverMouseInput(*frame, const_cast<dom::Node*>(hit), input);
}

void RendererImpl::FindText(int32_t routing_id, std::u16string text, bool match_case,
                            base::OnceCallback<void(int32_t)> reply) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  // A missing frame counts no matches.
  std::move(reply).Run(frame ? web::CountTextMatches(frame->document(), text, match_case) : 0);
}

void RendererImpl::CrashProcess(int32_t exit_code) {
  WriteProcessDump();
  // Nothing of the process is torn down: the main process sees the end it asked for.
  _exit(exit_code);
}

void RendererImpl::CommitSameDocumentNavigation(int32_t routing_id, std::string url) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  const net::Url moved(url);
  if (!frame || !moved.is_valid()) return;
  // Read before the commit overwrites it, since the notice to the page needs the old URL as well
  // as the new one.
  const std::string old_url = frame->url().spec();
  frame->CommitSameDocumentUrl(moved);
  web::NotifyMovedWithinDocument(*frame, old_url);
}

void RendererImpl::GetDocumentContent(int32_t routing_id, base::OnceCallback<void(std::string)> reply) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  // The empty string stands for a missing frame; an empty document still gives JSON.
  std::move(reply).Run(frame ? DocumentContentToJson(ReadDocumentContent(frame->document(), &frame->layout().Boxes()))
                             : std::string());
}

// Parses one debugging message and answers it exactly once on each path: with an error for a bad
// message, a missing frame or an unknown method, or with the result of the method it names.
void RendererImpl::DispatchAgentMessage(int32_t routing_id, std::string message,
                                        base::OnceCallback<void(std::string)> reply) {
  std::optional<AgentRequest> request = ParseAgentRequest(message);
  // Without a usable message there is no id to echo, so 0 takes its place.
  if (!request) return std::move(reply).Run(AgentError(0, "a message needs an id and a method"));
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  if (!frame) return std::move(reply).Run(AgentError(request->id, "no such frame"));
  if (request->method == kAgentEvaluateMethod) {
    // The reply moves into the callback that shapes the result. The script runs in the page's own
    // world, and a promise is not waited for.
    ExecuteScript(routing_id, web::kMainWorldId, base::UTF8ToUTF16(request->expression), false, false,
                  base::BindOnce(&AgentEvaluationReply, request->id, std::move(reply)));
    return;
  }
  if (request->method == kAgentNodeForLocationMethod) {
    return std::move(reply).Run(
        AgentNodeForLocation(request->id, ReadDocumentContent(frame->document()), request->x, request->y));
  }
  if (request->method == kAgentReloadMethod) {
    // The reload goes through the main process as a navigation to the frame's current URL. The
    // answer below does not wait for it.
    if (host_.is_bound()) host_->BeginNavigation(routing_id, frame->url().spec());
    return std::move(reply).Run(AgentResult(request->id));
  }
  std::move(reply).Run(AgentError(request->id, "'" + request->method + "' wasn't found"));
}

void RendererImpl::DispatchBeforeUnload(int32_t routing_id, base::OnceCallback<void(bool)> reply) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  if (!frame || !DispatchMainWorldEvent(*frame, "beforeunload")) {
    // True lets the page go: there is no frame to ask, or no listener objected.
    std::move(reply).Run(true);
    return;
  }
  // A listener asked: the leave-page dialog decides. No answer keeps the page.
  constexpr int32_t kLeavePageDialog = 3;
  std::optional<std::tuple<bool, std::u16string>> answer = host_.SyncCall(
      &RendererHost::RunJavaScriptDialog, routing_id, kLeavePageDialog, std::u16string(), std::u16string());
  std::move(reply).Run(answer && std::get<0>(*answer));
}

// Holds the page's script until the dialog is answered. If the main process gives no answer, the
// result is the same as for a dialog dismissed without text.
std::pair<bool, std::string> RendererImpl::RunModalDialog(web::Frame& frame, DialogType type,
                                                          const std::string& message,
                                                          const std::string& default_prompt) {
  std::optional<std::tuple<bool, std::u16string>> answer =
      host_.SyncCall(&RendererHost::RunJavaScriptDialog, frame.routing_id(), static_cast<int32_t>(type),
                     base::UTF8ToUTF16(message), base::UTF8ToUTF16(default_prompt));
  if (!answer) return {false, std::string()};
  return {std::get<0>(*answer), base::UTF16ToUTF8(std::get<1>(*answer))};
}

web::Frame* RendererImpl::OpenWindow(web::Frame& opener, const std::string& url, const std::string& name,
                                     const std::string& features) {
  std::optional<std::tuple<int32_t, int32_t>> ids =
      host_.SyncCall(&RendererHost::OpenWindow, opener.routing_id(), url, name, features, false);
  // An id of 0 means no window was opened. An id that already has a frame here is not taken
  // either, since ids must be unique; in both cases the script gets no window.
  if (!ids || std::get<0>(*ids) == 0 || frames_.FromRoutingId(std::get<0>(*ids))) return nullptr;
  // Made here at once, so that the opener's script has the window when the call returns. When
  // CreateFrame later arrives for this id, it finds the frame and only updates its settings.
  web::Frame& opened = frames_.CreateTopFrame(std::get<0>(*ids), std::get<1>(*ids), &opener);
  opened.set_name(name);
  // The opened page's frames take its opener's settings until the main process sends the page's own.
  DidCreateFrame(opened, opener.settings());
  return &opened;
}

// Only a request: the frame stays until the main process deletes it.
void RendererImpl::CloseWindow(web::Frame& frame) { host_->CloseWindow(frame.routing_id()); }

void RendererImpl::RequestWindowBounds(web::Frame& frame, std::optional<std::pair<int, int>> position,
                                       std::optional<std::pair<int, int>> size) {
  // A pair that was not asked for becomes two empty values, which keeps it distinct from a real 0.
  // A move to (10, 20) without a size goes out as 10, 20, empty, empty.
  auto first = [](const std::optional<std::pair<int, int>>& pair) {
    return pair ? std::optional<int32_t>(pair->first) : std::nullopt;
  };
  auto second = [](const std::optional<std::pair<int, int>>& pair) {
    return pair ? std::optional<int32_t>(pair->second) : std::nullopt;
  };
  host_->RequestWindowBounds(frame.routing_id(), first(position), second(position), first(size), second(size));
}

void RendererImpl::DidNavigateWithinDocument(web::Frame& frame) {
  // Reads the URL from the frame, which must therefore have been updated before this call.
  host_->DidCommitSameDocumentNavigation(frame.routing_id(), frame.url().spec());
}

void RendererImpl::DidChangeTitle(web::Frame& frame) {
  host_->TitleChanged(frame.routing_id(), base::UTF8ToUTF16(frame.document().title()));
}

// Parses the stored text on each call, so new preferences take effect without further work.
// Unreadable text, a missing key and a value that is not a string all give the empty string.
std::string RendererImpl::RendererPreference(std::string_view key) const {
  std::optional<base::Value> preferences = base::JSONReader::Read(renderer_preferences_json_);
  const base::Value::Dict* dict = preferences ? preferences->GetIfDict() : nullptr;
  const std::string* text = dict ? dict->FindString(key) : nullptr;
  return text ? *text : std::string();
}

void RendererImpl::BeginNavigation(web::Frame& frame, const net::Url& url) {
  host_->BeginNavigation(frame.routing_id(), url.spec());
}

void RendererImpl::GoToHistoryOffset(web::Frame& frame, int offset) {
  host_->GoToHistoryOffset(frame.routing_id(), offset);
}

int RendererImpl::HistoryLength(web::Frame& frame) {
  std::optional<std::tuple<int32_t>> length = host_.SyncCall(&RendererHost::GetHistoryLength, frame.routing_id());
  // Without an answer the history counts one entry, the page itself.
  return length ? std::get<0>(*length) : 1;
}

void RendererImpl::BeforeUnloadListenersChanged(web::Frame& frame, bool present) {
  host_->BeforeUnloadListenersChanged(frame.routing_id(), present);
}

void RendererImpl::DidAddConsoleMessage(web::Frame& frame, web::ConsoleLevel level, const std::string& text, int line,
                                        const std::string& source_url) {
  // A message logged before Init has bound the pipe is dropped.
  if (!host_.is_bound()) return;
  host_->DidAddConsoleMessage(frame.routing_id(), static_cast<int32_t>(level), base::UTF8ToUTF16(text), line,
                              base::UTF8ToUTF16(source_url));
}

// Gives an iframe element its frame. The main process hands out the ids in a blocking call, so the
// frame exists when script or parsing goes on; its document follows later, through BeginNavigation
// and CommitNavigation.
void RendererImpl::DidFinishFrameOwner(web::Frame& frame, dom::Node& iframe) {
  const std::string* name_attribute = iframe.GetAttribute("name");
  const std::string name = name_attribute ? *name_attribute : std::string();
  std::optional<std::tuple<int32_t, int32_t>> ids =
      host_.SyncCall(&RendererHost::CreateChildFrame, frame.routing_id(), name);
  // An id of 0 means the main process made no frame, and the element stays without one.
  if (!ids || std::get<0>(*ids) == 0) return;
  const auto [routing_id, frame_tree_node_id] = *ids;
  web::Frame& child = frames_.CreateChildFrame(frame, &iframe, routing_id, frame_tree_node_id, name);
  // A frame of the same page: the same settings.
  DidCreateFrame(child, frame.settings());
  base::WeakPtr<RendererImpl> alive = weak_factory_.GetWeakPtr();
  if (!alive || frames_.FromRoutingId(routing_id) != &child) return;
  const std::string* src = iframe.GetAttribute("src");
  // A relative src resolves against the parent's URL. A missing src and one that gives no valid
  // URL both lead to the blank page, so the new frame always gets a navigation and its parent's
  // load can complete.
  const net::Url url = src ? frame.url().Resolve(*src) : net::Url(kAboutBlank);
  host_->BeginNavigation(routing_id, url.is_valid() ? url.spec() : std::string(kAboutBlank));
}

// An iframe put in by script takes the same path as one met by the parser.
void RendererImpl::DidInsertFrameOwner(web::Frame& frame, dom::Node& iframe) { DidFinishFrameOwner(frame, iframe); }

// Decides who shows a plugin element and records the decision on the frame. The client may claim
// it for handling outside, which ends the matter; otherwise it may supply a viewer or refuse;
// failing both, the engine keeps it.
void RendererImpl::DidFinishPluginElement(web::Frame& frame, dom::Node& element) {
  // An embed element names its resource in src, other plugin elements in data.
  const std::string* source = element.GetAttribute(element.IsHtmlElement("embed") ? "src" : "data");
  web::PluginParams params{*element.GetAttribute("type"), source ? frame.url().Resolve(*source) : net::Url()};
  if (client_ && client_->IsPluginHandledExternally(frame, element, params.url, params.mime_type)) {
    frame.plugins().Record(element, std::move(params), web::PluginDecision::kExternal, nullptr);
    return;
  }
  std::unique_ptr<web::InternalViewerPlugin> viewer;
  web::PluginDecision decision = web::PluginDecision::kEngine;
  if (client_ && client_->OverrideCreatePlugin(frame, params, &viewer)) {
    // A client that overrides but supplies no viewer has refused the plugin. One that does not
    // override at all leaves the decision at kEngine.
    decision = viewer ? web::PluginDecision::kViewer : web::PluginDecision::kRefused;
  }
  frame.plugins().Record(element, std::move(params), decision, std::move(viewer));
}

void RendererImpl::DetachFrame(web::Frame& child) {
  // Both ids are read first, because neither the child nor its link to the parent can be used
  // after the frame is destroyed.
  const int routing_id = child.routing_id();
  const int parent_routing_id = child.parent()->routing_id();
  ForgetFrames(child);
  frames_.DestroyFrame(child);
  // The main process ends its side after the renderer's: release, frame destroyed, then its frame deleted.
  if (host_.is_bound()) host_->FrameDetached(routing_id);
  // The parent may have waited for this frame alone to load.
  MaybeFinishLoad(frames_.FromRoutingId(parent_routing_id));
}

void RendererImpl::WorkerNotices::WorkerScriptReadyForEvaluation(v8::Local<v8::Context> context) {
  if (client_) client_->WorkerScriptReadyForEvaluation(context);
}

void RendererImpl::WorkerNotices::WillDestroyWorkerContext(v8::Local<v8::Context> context) {
  if (client_) client_->WillDestroyWorkerContext(context);
}

// Sends a page's request to the main process and hands the answer to done, at once or in a later
// task. Whatever goes wrong, done still gets a response.
void RendererImpl::FetchResource(web::Frame& frame, web::ResourceFetchRequest request,
                                 web::ResourceFetchCallback done) {
  // Names and values alternate in one flat list for the pipe: a single header "Accept: text/html"
  // becomes two entries. The answer's fields come back in the same form.
  std::vector<std::string> headers;
  for (auto& [name, value] : request.headers) {
    headers.push_back(std::move(name));
    headers.push_back(std::move(value));
  }
  web::ResourceFetchResponse response;
  // Filled in beforehand as a failure, which stands if there is no pipe or the call brings no
  // answer.
  response.net_error = net::ERR_FAILED;
  response.url = request.url;
  // The main process loads it while the renderer waits, as for a script's src; an asynchronous request's
  // answer still comes after the call returned.
  auto result = host_.is_bound()
                    ? host_.SyncCall(&RendererHost::FetchResource, frame.routing_id(), std::move(request.method),
                                     request.url.spec(), std::move(headers), std::move(request.body))
                    : std::nullopt;
  if (result) {
    auto& [net_error, status, status_text, fields, url, body] = *result;
    response.net_error = net_error;
    response.status = status;
    response.status_text = std::move(status_text);
    // Takes the fields two at a time; a name left over at the end without a value is dropped, so
    // five entries give two headers.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) response.headers.emplace_back(fields[i], fields[i + 1]);
    response.url = net::Url(url);
    response.body = std::move(body);
  }
  // A synchronous caller needs the response before this method returns, so the callback runs
  // directly.
  if (request.synchronous) {
    std::move(done).Run(std::move(response));
    return;
  }
  // Posted even though the response is ready, because script must not see its request finish
  // inside the call that started it.
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(std::move(done), std::move(response)));
}

// The last delaying load may have been all that held back the load event.
void RendererImpl::DidFinishLoadsDelayingLoad(web::Frame& frame) { MaybeFinishLoad(&frame); }

// The bytes decide the format, not a declared type: PNG is tried first, then JPEG. Bytes that
// neither decoder takes give no bitmap.
std::optional<gfx::Bitmap> RendererImpl::DecodeImage(const std::vector<uint8_t>& bytes) {
  std::optional<gfx::Bitmap> bitmap = gfx::PngCodec::Decode(bytes.data(), bytes.size());
  if (!bitmap) bitmap = gfx::JpegCodec::Decode(bytes.data(), bytes.size());
  return bitmap;
}

std::optional<std::string> RendererImpl::LoadWorkerScript(web::Frame& frame, const net::Url& url) {
  // Differs from LoadScript only in the host call it makes, which lets the main process tell a
  // worker's script from a subresource.
  return LoadScriptText(host_, &RendererHost::LoadWorkerScript, frame, url);
}

std::optional<std::string> RendererImpl::LoadScript(web::Frame& frame, const net::Url& url) {
  return LoadScriptText(host_, &RendererHost::LoadSubresource, frame, url);
}

}  // namespace content
