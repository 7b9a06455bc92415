/*
 * Lets a test look into and steer a renderer process: it runs script in a frame's world, dumps
 * state as JSON, logs frame notices, sends chosen notices to the host and can abort the process.
 * The control observes the frame tree and gives each frame it is told of a NoticeRecorder, which
 * writes to the log and fails evaluations whose context or frame goes. Eval answers a plain result
 * at once but parks the reply in pending_evals_ when the result is a promise. Whichever comes
 * first then takes it out and answers: the promise, a FailEvals call or the destructor.
 */
#include "engine/content/renderer/test/renderer_test_control_impl.h"

#include <signal.h>
#include <v8.h>

#include <cstdlib>
#include <optional>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/content/common/frame_settings_transfer.h"
#include "engine/content/renderer/renderer_impl.h"
#include "engine/renderer/web/file_object.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_observer.h"
#include "engine/renderer/web/isolated_world_settings.h"
#include "engine/renderer/web/scheme_registry.h"
#include "engine/renderer/web/script_text.h"

namespace content {
namespace {

// The one control of the process, which the settling functions of awaited promises find (they may outlive it).
RendererTestControlImpl* g_control = nullptr;

// Marks log lines that belong to no world, and is the wildcard of FailEvals for both the world and
// the routing id. Eval refuses negative world ids, so no waiting evaluation carries it as its own
// world.
constexpr int kNoWorld = -1;

// {elements: [{type, url, decision}], containerManager, containers: [{element, name, path, mimeTypes, background}]}
base::Value::Dict PluginsToDict(const web::DocumentPlugins& plugins) {
  base::Value::Dict dict;
  base::Value::List elements;
  for (const web::DocumentPlugins::Element& element : plugins.elements()) {
    base::Value::Dict entry;
    entry.Set("type", element.params.mime_type);
    entry.Set("url", element.params.url.spec());
    entry.Set("decision", web::PluginDecisionName(element.decision));
    elements.Append(std::move(entry));
  }
  dict.Set("elements", std::move(elements));
  dict.Set("containerManager", plugins.has_container_manager());
  base::Value::List containers;
  for (const web::DocumentPlugins::Container& container : plugins.containers()) {
    base::Value::Dict entry;
    entry.Set("name", container.description.name);
    entry.Set("path", container.description.path);
    base::Value::List types;
    for (const web::PluginMimeType& type : container.description.mime_types) types.Append(type.type);
    entry.Set("mimeTypes", std::move(types));
    // A double holds every unsigned 32-bit value exactly: 0xFFFFFFFF becomes 4294967295, which an
    // int32_t could not hold.
    entry.Set("background", static_cast<double>(container.description.background_color));
    containers.Append(std::move(entry));
  }
  dict.Set("containers", std::move(containers));
  return dict;
}

// Writes every notice of one frame into the control's log; owned by the frame.
class NoticeRecorder : public web::FrameObserver {
 public:
  NoticeRecorder(base::WeakPtr<RendererTestControlImpl> control, int routing_id)
      : control_(std::move(control)), routing_id_(routing_id) {}

  void DidCreateScriptContext(v8::Local<v8::Context>, int world_id) override {
    Record("DidCreateScriptContext", world_id);
  }
  void DidInstallConditionalFeatures(v8::Local<v8::Context>, int world_id) override {
    Record("DidInstallConditionalFeatures", world_id);
  }
  void WillReleaseScriptContext(v8::Local<v8::Context>, int world_id) override {
    Record("WillReleaseScriptContext", world_id);
    // Script of a released context may never settle its promise, so whoever waits on this world is
    // answered now. Evaluations in the frame's other worlds go on waiting.
    if (control_) control_->FailEvals(routing_id_, world_id, "The context was released");
  }
  void DidClearWindowObject() override { Record("DidClearWindowObject", kNoWorld); }
  void DidCreateDocumentElement() override { Record("DidCreateDocumentElement", kNoWorld); }
  void OnFrameDestroyed() override {
    Record("OnFrameDestroyed", kNoWorld);
    // No world is given, so the evaluations of every world in this frame end.
    if (control_) control_->FailEvals(routing_id_, kNoWorld, "The frame went");
  }

 private:
  void Record(const char* notice, int world_id) {
    if (control_) control_->Record(routing_id_, notice, world_id);
  }

  // Weak because the frame owns the recorder while the control is reset before the renderer:
  // notices from frames that go after it find null and are dropped.
  const base::WeakPtr<RendererTestControlImpl> control_;
  const int routing_id_;
};

// Settles one awaited evaluation: data is [evaluation id, fulfilled].
void SettleAwaitedEval(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> data = info.Data().As<v8::Array>();
  // The checked conversions rely on the two-element array that Eval's `settler` builds; a change
  // to its layout must be made in both places.
  const int id = data->Get(context, 0).ToLocalChecked().As<v8::Int32>()->Value();
  const bool fulfilled = data->Get(context, 1).ToLocalChecked()->IsTrue();
  v8::Local<v8::Value> value = info.Length() > 0 ? info[0] : v8::Local<v8::Value>(v8::Undefined(isolate));
  // The promise can settle after the control is gone, and there is nobody left to answer then.
  if (!g_control) return;
  // The same forms as Eval's direct answers: JSON text for a value, plain text for an error.
  g_control->SettleEval(id, fulfilled, fulfilled ? web::JsonTextOf(context, value) : web::Utf8Of(isolate, value));
}

std::optional<int32_t> RoutingIdOf(web::Frame* frame) {
  if (!frame) return std::nullopt;
  return frame->routing_id();
}

base::Value ParsedOrNull(const std::string* json) {
  if (!json) return base::Value();
  std::optional<base::Value> value = base::JSONReader::Read(*json);
  // A missing text and one that does not parse both show up as null in the dump.
  return value ? std::move(*value) : base::Value();
}

base::Value::Dict DumpWorldSettings() {
  base::Value::Dict worlds;
  // These settings belong to the process and not to a frame, hence their own top-level key in
  // Dump. World 7 is listed under "7".
  for (const auto& [world_id, settings] : web::AllIsolatedWorldSettings()) {
    base::Value::Dict dict;
    dict.Set("securityOrigin", settings.security_origin);
    dict.Set("contentSecurityPolicy", settings.content_security_policy);
    dict.Set("name", settings.human_readable_name);
    dict.Set("stableId", settings.stable_id);
    worlds.Set(base::NumberToString(world_id), std::move(dict));
  }
  return worlds;
}

base::Value IdOrNull(std::optional<int32_t> id) { return id ? base::Value(*id) : base::Value(); }

}  // namespace

RendererTestControlImpl::RendererTestControlImpl(RendererImpl* renderer) : renderer_(renderer) {
  // SettleAwaitedEval reaches the control through g_control alone, so a second control would
  // receive the settlements of the first one's evaluations.
  CHECK(!g_control) << "one test control per renderer process";
  g_control = this;
  renderer_->frames().AddObserver(this);
  AddDumpSection("schemes", base::BindRepeating(&web::DumpSchemeRegistry));
}

RendererTestControlImpl::~RendererTestControlImpl() {
  renderer_->frames().RemoveObserver(this);
  // Cleared before the waiting replies run, so a promise that settles from here on is ignored by
  // SettleAwaitedEval.
  g_control = nullptr;
  // Both wildcards match every waiting evaluation, so no reply is left unanswered when the map is
  // destroyed.
  FailEvals(kNoWorld, kNoWorld, "The renderer went");
}

void RendererTestControlImpl::Bind(ipc::PendingReceiver<RendererTestControl> receiver) {
  receivers_.Add(this, std::move(receiver));
}

void RendererTestControlImpl::AddDumpSection(std::string key, base::RepeatingCallback<base::Value()> section) {
  for (auto& [existing, callback] : sections_) {
    if (existing == key) {
      // A replaced section keeps its place in the order, which is the order in which Dump runs
      // them.
      callback = std::move(section);
      return;
    }
  }
  sections_.emplace_back(std::move(key), std::move(section));
}

void RendererTestControlImpl::OnFrameCreated(web::Frame& frame) {
  // Logged before the recorder is attached, so this line precedes whatever the recorder writes for
  // the frame.
  Record(frame.routing_id(), "FrameCreated", kNoWorld);
  frame.AddOwnedObserver(std::make_unique<NoticeRecorder>(weak_factory_.GetWeakPtr(), frame.routing_id()));
}

void RendererTestControlImpl::Record(int routing_id, const char* notice, int world_id) {
  base::Value::Dict line;
  line.Set("frame", routing_id);
  line.Set("notice", notice);
  // Frame-wide notices carry no "world" key at all. A context made in world 0 of frame 3 gives
  // {frame: 3, notice: "DidCreateScriptContext", world: 0}, while the loss of that frame gives
  // only the first two keys.
  if (world_id != kNoWorld) line.Set("world", world_id);
  log_.Append(std::move(line));
}

// Runs `source` as a classic script in one world of the frame. Each path either runs `reply` and
// returns or moves it into pending_evals_, so it must not be used after the promise branch has
// stored it.
void RendererTestControlImpl::Eval(int32_t routing_id, int32_t world_id, std::u16string source,
                                   base::OnceCallback<void(bool, std::string)> reply) {
  web::Frame* frame = renderer_->frames().FromRoutingId(routing_id);
  if (!frame) {
    std::move(reply).Run(false, "No frame has the routing id " + base::NumberToString(routing_id));
    return;
  }
  if (world_id < 0) {
    std::move(reply).Run(false, "World ids are never negative");
    return;
  }
  v8::Isolate* isolate = frame->script_contexts().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = frame->script_contexts().ContextForWorld(world_id);
  if (context.IsEmpty()) {
    std::move(reply).Run(false, "The frame has no context for the world now");
    return;
  }
  v8::Context::Scope context_scope(context);
  // Under V8's scoped microtask policy, queued promise reactions run when the outermost such scope
  // closes. An already resolved promise can thus be answered while Eval is returning, after its
  // entry has been stored.
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> code;
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  // Making the string, compiling and running are chained, so the first failure ends them all and
  // the later handles stay empty. "Not run" covers a failure without an exception, such as a
  // source longer than a V8 string may be.
  if (!v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(source.data()), v8::NewStringType::kNormal,
                                  static_cast<int>(source.size()))
           .ToLocal(&code) ||
      !v8::Script::Compile(context, code).ToLocal(&script) || !script->Run(context).ToLocal(&result)) {
    std::move(reply).Run(false, try_catch.HasCaught() ? web::Utf8Of(isolate, try_catch.Exception()) : "Not run");
    return;
  }
  if (!result->IsPromise()) {
    std::move(reply).Run(true, web::JsonTextOf(context, result));
    return;
  }
  v8::Local<v8::Promise> promise = result.As<v8::Promise>();
  // A rejection reaches the test through the reply, so it should not count as an unhandled one as
  // well.
  promise->MarkAsHandled();
  // Ids only go up and are not reused, so a late settlement of an ended evaluation cannot hit a
  // newer one.
  const int id = next_eval_id_++;
  // Stored before Then is called, because the failure path below also looks the evaluation up by
  // its id.
  pending_evals_.emplace(id, PendingEval{routing_id, world_id, std::move(reply)});
  // Builds one of the two reactions. For evaluation 7 they carry [7, true] and [7, false]; an id
  // rather than a pointer, since the evaluation or the control may be gone when one of them runs.
  auto settler = [&](bool fulfilled) {
    v8::Local<v8::Array> data = v8::Array::New(isolate, 2);
    data->Set(context, 0, v8::Int32::New(isolate, id)).Check();
    data->Set(context, 1, v8::Boolean::New(isolate, fulfilled)).Check();
    return v8::Function::New(context, &SettleAwaitedEval, data).ToLocalChecked();
  };
  v8::Local<v8::Promise> ignored;
  if (!promise->Then(context, settler(true), settler(false)).ToLocal(&ignored)) {
    SettleEval(id, false, "The promise could not be waited for");
  }
}

void RendererTestControlImpl::SettleEval(int eval_id, bool fulfilled, std::string text) {
  auto found = pending_evals_.find(eval_id);
  if (found == pending_evals_.end()) return;
  // The reply is moved out and its entry erased before it runs, so a second settlement finds
  // nothing and a reply that calls back in does not meet its own entry.
  base::OnceCallback<void(bool, std::string)> reply = std::move(found->second.reply);
  pending_evals_.erase(found);
  std::move(reply).Run(fulfilled, std::move(text));
}

void RendererTestControlImpl::FailEvals(int routing_id, int world_id, const std::string& error) {
  for (auto it = pending_evals_.begin(); it != pending_evals_.end();) {
    // With routing id 5 and world -1, waiting evaluations (5, 0) and (5, 7) end while (6, 0)
    // stays; with 5 and 7 only the second of them ends.
    const bool matches = (routing_id == kNoWorld || it->second.routing_id == routing_id) &&
                         (world_id == kNoWorld || it->second.world_id == world_id);
    if (!matches) {
      ++it;
      continue;
    }
    base::OnceCallback<void(bool, std::string)> reply = std::move(it->second.reply);
    // `it` moves on before the reply runs, so the loop never steps from an erased entry.
    it = pending_evals_.erase(it);
    std::move(reply).Run(false, error);
  }
}

base::Value::List RendererTestControlImpl::DumpFrames() const {
  base::Value::List frames;
  for (web::Frame* top : renderer_->frames().TopFrames()) {
    // Pre-order lists a parent ahead of its children, so a reader can build the tree in one pass
    // from the "parent" ids.
    for (web::Frame* frame = top; frame; frame = web::NextFrameInPreOrder(frame, top)) {
      base::Value::Dict dict;
      dict.Set("routingId", frame->routing_id());
      dict.Set("frameTreeNodeId", frame->frame_tree_node_id());
      // Null for a top frame; "opener" is likewise null for a frame that has none.
      dict.Set("parent", IdOrNull(RoutingIdOf(frame->parent())));
      dict.Set("opener", IdOrNull(RoutingIdOf(frame->opener())));
      dict.Set("name", frame->name());
      dict.Set("url", frame->url().spec());
      dict.Set("origin", frame->origin().Serialize());
      dict.Set("initialEmptyDocument", frame->shows_initial_empty_document());
      dict.Set("local", frame->is_local());
      dict.Set("readyState", frame->ready_state());
      // "settings" is the JSON the renderer holds for this routing id, "frameSettings" what the
      // frame itself uses, so a test can compare the two.
      dict.Set("settings", ParsedOrNull(renderer_->SettingsJsonOf(frame->routing_id())));
      dict.Set("frameSettings", FrameSettingsToDict(frame->settings()));
      dict.Set("plugins", PluginsToDict(frame->plugins()));
      base::Value::List worlds;
      for (int world_id : frame->script_contexts().WorldIds()) worlds.Append(world_id);
      dict.Set("worlds", std::move(worlds));
      frames.Append(std::move(dict));
    }
  }
  return frames;
}

void RendererTestControlImpl::Dump(base::OnceCallback<void(std::string)> reply) {
  base::Value::Dict dump;
  dump.Set("frames", DumpFrames());
  dump.Set("worldSettings", DumpWorldSettings());
  dump.Set("rendererPreferences", ParsedOrNull(&renderer_->renderer_preferences_json()));
  // Cloned, because the dump is consumed by the writer while the log goes on growing; each Dump
  // therefore shows it from the start.
  dump.Set("log", log_.Clone());
  // Sections come last and Set replaces, so a section named like a built-in key, such as "frames",
  // would take its place.
  for (const auto& [key, section] : sections_) dump.Set(key, section.Run());
  std::string json;
  CHECK(base::JSONWriter::Write(base::Value(std::move(dump)), &json));
  std::move(reply).Run(std::move(json));
}

void RendererTestControlImpl::Crash() {
  // As a crash ends a process: by a signal, whatever handler was installed for it.
  signal(SIGABRT, SIG_DFL);
  // No destructors run on this path, so evaluations that are still waiting get no reply from
  // FailEvals.
  abort();
}

// Sends the host a notice without any matching event in a frame. `routing_id` is not looked up in
// the frame tree, so it may name a frame that does not exist here, and `argument` is ignored by
// the notices that carry no text.
void RendererTestControlImpl::Forge(std::string notice, int32_t routing_id, std::string argument) {
  RendererHost* host = renderer_->host_for_testing();
  if (!host) return;
  if (notice == "BeginNavigation") {
    host->BeginNavigation(routing_id, argument);
  } else if (notice == "DidCommitNavigation") {
    host->DidCommitNavigation(routing_id, 0, argument);
  } else if (notice == "DidCommitSameDocumentNavigation") {
    host->DidCommitSameDocumentNavigation(routing_id, argument);
  } else if (notice == "DOMContentLoaded") {
    host->DOMContentLoaded(routing_id);
  } else if (notice == "DidFinishLoad") {
    host->DidFinishLoad(routing_id);
  } else if (notice == "TitleChanged") {
    host->TitleChanged(routing_id, base::UTF8ToUTF16(argument));
  } else if (notice == "FrameDetached") {
    host->FrameDetached(routing_id);
  } else if (notice == "DidAddConsoleMessage") {
    host->DidAddConsoleMessage(routing_id, 1, base::UTF8ToUTF16(argument), 1, u"");
  } else if (notice == "CloseWindow") {
    host->CloseWindow(routing_id);
  } else {
    // Forge has no reply, so this log line is the only sign of an unknown name.
    LOG(ERROR) << "No notice " << notice << " can be forged";
  }
}

// Puts a file object for `path` on the global object of one world under `global_name`, where
// script run by a later Eval can pick it up.
void RendererTestControlImpl::PickFile(int32_t routing_id, int32_t world_id, std::string global_name, std::string path,
                                       base::OnceCallback<void(bool)> reply) {
  web::Frame* frame = renderer_->frames().FromRoutingId(routing_id);
  if (!frame || world_id < 0) return std::move(reply).Run(false);
  v8::Isolate* isolate = frame->script_contexts().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = frame->script_contexts().ExistingContext(world_id);
  if (context.IsEmpty()) return std::move(reply).Run(false);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> file;
  // The property is set only if the file object was made. An exception from either step stays in
  // `try_catch` and turns into the answer false.
  const bool put = web::NewFileObject(context, path).ToLocal(&file) &&
                   context->Global()->Set(context, web::ScriptText(isolate, global_name), file).FromMaybe(false);
  std::move(reply).Run(put);
}

}  // namespace content
