/*
 * Gives page scripts an object through which they rename, zoom, style, spell-check and walk frames
 * and run code in them. Module start-up wraps the frame of the loading context, and the template
 * built near the end binds script names to the methods. Methods that need the frame fetch it
 * through one guard, which throws once the frame has gone, while script runs report through a
 * promise and an optional callback. Zoom and spelling questions go over a pipe to the main
 * process, and the synchronous ones block this thread until it answers. The frame pointer is the
 * shared state: an observer callback clears it when the frame dies.
 */
#include "src/renderer/api/renderer_web_frame.h"

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/remote.h"
#include "engine/renderer/web/content_security_policy.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_tree.h"
#include "engine/renderer/web/isolated_world_settings.h"
#include "engine/renderer/web/resource_cache.h"
#include "engine/renderer/web/script_execution.h"
#include "src/binding/content_record_converter.h"
#include "src/binding/dictionary.h"
#include "src/binding/function_template.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/module_exports.h"
#include "src/binding/promise.h"
#include "src/common/page_ipc/frame_utility_api.h"
#include "src/common/page_ipc/spell_check_host.h"
#include "src/renderer/api/spell_check_provider_holder.h"
#include "src/renderer/browser_interface.h"
#include "src/renderer/context_bridge/bridge_errors.h"
#include "src/renderer/context_bridge/copy_value_across_worlds.h"
#include "src/renderer/frame_of_object.h"
#include "src/renderer/text_check/script_text_checker.h"
#include "src/renderer/world_ids.h"

namespace api {
namespace {

// Member names fixed by their length, in binding order (recorded in docs/api.md).
constexpr char kFrameIdOfObjectName[] = "frameIdOfObject";
// A constant such as this one serves twice: the template builder binds it as the script-visible
// name, and the method hands it to RequireRenderFrame for the error text. Renaming it here changes
// both together.
constexpr char kSetNameName[] = "setName";
constexpr char kSetZoomFactorName[] = "setZoomFactor";
constexpr char kGetZoomFactorName[] = "getZoomFactor";
constexpr char kSetPageScaleLimitsName[] = "setPageScaleLimitsOfView";
constexpr char kAddStylesName[] = "addStyles";
constexpr char kRemoveAddedStylesName[] = "removeAddedStyles";
constexpr char kEvalPermittedName[] = "evalPermitted";
constexpr char kConfigureWorldName[] = "configureScriptWorld";
constexpr char kResourceCacheStatisticsName[] = "resourceCacheStatistics";
constexpr char kClearResourceCacheName[] = "clearResourceCache";
constexpr char kFrameByRoutingIdName[] = "frameByRoutingId";
constexpr char kFrameByNameName[] = "lookupFrameName";
constexpr char kOpenerName[] = "opener";
constexpr char kParentName[] = "parent";
constexpr char kTopName[] = "top";
constexpr char kFirstChildName[] = "firstChild";
constexpr char kNextSiblingName[] = "nextSibling";
constexpr char kRoutingIdName[] = "routingId";

// Converting `member` to std::string first is what makes the sum compile, since two character
// arrays cannot be added. For kSetNameName the text reads "The frame of this web-frame object
// went, so setName can no longer run".
std::string FrameGoneMessage(const char* member) { return kFrameGoneLead + std::string(member) + kFrameGoneTail; }

// The length is passed on, so `text` needs no terminating zero. ToLocalChecked ends the process
// when V8 cannot make the string, so this is for names and messages, not for text of unbounded
// size.
v8::Local<v8::String> Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Whether `to` is `from` or a top frame that opened it, or one that opened that one, and so on.
bool ReachesThroughOpeners(web::Frame* from, web::Frame* to) {
  // Remembers the top frames already visited, so a ring of openers ends the walk instead of
  // looping for ever.
  std::set<web::Frame*> seen;
  // Each step goes from a top frame to the top frame of its opener, because the opener itself may
  // be a subframe. If a subframe of page A opened B, the walk from B visits B, then A, and stops
  // there when A has no opener.
  for (web::Frame* top = from; top && seen.insert(top).second; top = top->opener() ? top->opener()->top() : nullptr) {
    if (top == to) return true;
  }
  return false;
}

// Whether `found` belongs to the page of `caller`: the same top frame, or top frames linked by openers.
bool InSamePage(web::Frame& caller, web::Frame& found) {
  // Openers are followed in one direction only, so both are tried. With B opened by A, the walk
  // from A never meets B, but the walk from B meets A, and either page may therefore look up
  // frames of the other.
  return ReachesThroughOpeners(caller.top(), found.top()) || ReachesThroughOpeners(found.top(), caller.top());
}

// One request's promise and result callback, from the member to the engine's completion; the callback runs
// first, then the promise settles, once.
class ScriptRunCompletion {
 public:
  // `callback` may be empty, and then only the promise reports. It is kept as a Global because the
  // engine can finish long after the handle scope of the calling member has closed.
  ScriptRunCompletion(binding::Promise<v8::Local<v8::Value>> promise, v8::Isolate* isolate,
                      v8::Local<v8::Function> callback)
      : promise_(std::move(promise)), isolate_(isolate) {
    if (!callback.IsEmpty()) callback_.Reset(isolate, callback);
  }

  // Static, with the owning pointer as first parameter, so that BindOnce can bind the object into
  // the engine's completion callback. The object lives until this returns, which keeps promise and
  // callback valid throughout Settle.
  static void OnResults(std::unique_ptr<ScriptRunCompletion> completion,
                        const std::vector<v8::Local<v8::Value>>& results) {
    completion->Settle(results);
  }

  // Fails the request before it reached the engine.
  void Fail(const std::string& message) {
    // Opened here because Fail has two kinds of caller: a script runner refusing its arguments,
    // and Settle turning an unusable result into an error.
    v8::HandleScope scope(isolate_);
    // The callback is told first, with undefined as its result and an Error built in the promise's
    // context, the world that made the request. The promise then gets the same message as its
    // rejection.
    CallBack(v8::Undefined(isolate_), ErrorIn(promise_.GetContext(), message));
    promise_.RejectWithErrorMessage(message).FromMaybe(false);
  }

 private:
  // Only the first entry of `results` decides the outcome, and later ones are dropped. An empty
  // list and an empty first handle are different failures with different messages, and the size
  // must be tested before front() is touched.
  void Settle(const std::vector<v8::Local<v8::Value>>& results) {
    v8::HandleScope scope(isolate_);
    if (results.empty()) return Fail(kNoResultMessage);
    if (results.front().IsEmpty()) return Fail(kEmptyResultMessage);
    v8::Local<v8::Value> value = results.front();
    v8::Local<v8::Context> promise_context = promise_.GetContext();
    v8::Local<v8::Context> value_context;
    // Primitives belong to no context and pass through as they are, as does an object created in
    // the promise's own context. For example, a script giving the number 2 in another world
    // resolves with 2 directly, while one giving {a: 2} there goes on to the copying below.
    if (!value->IsObject() || !value.As<v8::Object>()->GetCreationContext().ToLocal(&value_context) ||
        value_context == promise_context) {
      CallBack(value, v8::Undefined(isolate_));
      promise_.Resolve(value).FromMaybe(false);
      return;
    }
    // An object of another world reaches the caller as a copy of its own world.
    std::string failure;
    // Declared outside the inner block so that the copy outlives the TryCatch. That block must
    // close before Fail or CallBack runs, or the TryCatch would still be active while the caller's
    // script executes.
    v8::Local<v8::Value> copy;
    {
      v8::TryCatch try_catch(isolate_);
      context_bridge::ContextBridgeObjectCache cache;
      // The copy goes from the value's context to the promise's. An exception caught on the way
      // counts as failure even when a copy came back, so a half-successful copy is never
      // delivered.
      if (!context_bridge::CopyValueAcrossWorlds(value_context, promise_context, value, value_context->Global(), &cache,
                                                 /*support_dynamic_properties=*/false, 0,
                                                 context_bridge::ErrorTarget::kSource)
               .ToLocal(&copy) ||
          try_catch.HasCaught()) {
        // An empty `copy` is the signal for failure tested after the block, so a copy that arrived
        // together with an exception has to be cleared too.
        copy.Clear();
        v8::Local<v8::Message> message = try_catch.Message();
        failure = kResultNotCopiedMessage;
        // The exception's own text is preferred. The fixed message stays when there is no message
        // object or its text cannot be converted, in which case the Utf8Value holds null.
        if (!message.IsEmpty()) {
          v8::String::Utf8Value text(isolate_, message->Get());
          if (*text) failure.assign(*text, text.length());
        }
      }
    }
    if (copy.IsEmpty()) return Fail(failure);
    CallBack(copy, v8::Undefined(isolate_));
    promise_.Resolve(copy).FromMaybe(false);
  }

  // An Error takes its prototype from the context entered when it is made, so the promise's
  // context is entered first. This way `instanceof Error` holds in the world that asked.
  v8::Local<v8::Value> ErrorIn(v8::Local<v8::Context> context, const std::string& message) {
    v8::Context::Scope scope(context);
    return v8::Exception::Error(Text(isolate_, message));
  }

  // The callback gets (result, error), with itself as the receiver, in its own context; what it does is its
  // own business. It runs at most once.
  void CallBack(v8::Local<v8::Value> result, v8::Local<v8::Value> error) {
    if (callback_.IsEmpty()) return;
    // A local handle is taken and the Global emptied before the call, so nothing the callback does
    // can lead to a second run.
    v8::Local<v8::Function> callback = callback_.Get(isolate_);
    callback_.Reset();
    v8::Local<v8::Context> context;
    // A callback whose context can no longer be had is skipped. The callers go on regardless, so
    // the promise is settled all the same.
    if (!callback->GetCreationContext().ToLocal(&context)) return;
    // Created before the context scope and the TryCatch, hence destroyed after them: the guard
    // ends once the callback's context has been left and its exceptions have been dealt with. It
    // also ends before CallBack returns, so before the promise settles.
    binding::MicrotaskGuard microtasks(isolate_, context->GetMicrotaskQueue(), /*skip_checkpoint=*/false,
                                       v8::MicrotasksScope::kRunMicrotasks);
    v8::Context::Scope scope(context);
    // An exception thrown by the callback stops here. It neither reaches the engine's completion
    // code nor changes how the promise settles.
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {result, error};
    static_cast<void>(callback->Call(context, callback, 2, argv));
  }

  binding::Promise<v8::Local<v8::Value>> promise_;
  v8::Isolate* const isolate_;
  v8::Global<v8::Function> callback_;
};

// The optional arguments of the script runners, each taken only when the next argument has its type.
bool TakeOptionalBool(binding::CallArguments* args, bool fallback) {
  // Without a boolean the cursor stays where it is, so a callback may directly follow the code:
  // for (code, callback) this gives the fallback and TakeOptionalFunction then finds the callback.
  // An explicit undefined is not skipped either, so in (code, undefined, callback) the callback is
  // not found; false is the value to hold the place.
  if (!args->PeekNext()->IsBoolean()) return fallback;
  bool value = args->PeekNext()->IsTrue();
  args->Skip();
  return value;
}

// An empty handle means that no callback was given, which ScriptRunCompletion accepts. This has to
// run after the other optional arguments have been taken, because it looks only at the next one.
v8::Local<v8::Function> TakeOptionalFunction(binding::CallArguments* args) {
  if (!args->PeekNext()->IsFunction()) return {};
  v8::Local<v8::Function> function = args->PeekNext().As<v8::Function>();
  args->Skip();
  return function;
}

}  // namespace

gin::WrapperInfo RendererWebFrame::kWrapperInfo;

// static
gin::Handle<RendererWebFrame> RendererWebFrame::Create(v8::Isolate* isolate, web::Frame* frame) {
  // The constructor is private, so std::make_unique could not call it; the object is made with new
  // inside this member and wrapped at once. The handle can be empty when no script wrapper could
  // be made, and callers check for that.
  return gin::CreateHandle(isolate, std::unique_ptr<RendererWebFrame>(new RendererWebFrame(frame)));
}

// A null frame is allowed and registers nothing; the members then behave as they do after a frame
// has gone.
RendererWebFrame::RendererWebFrame(web::Frame* frame) : frame_(frame) {
  if (frame_) frame_->AddObserver(this);
}

// The script object may be collected while its frame lives on. Unregistering keeps the frame from
// notifying a deleted observer.
RendererWebFrame::~RendererWebFrame() {
  if (frame_) frame_->RemoveObserver(this);
}

// After this the pointer is null, so the destructor does not touch the dead frame and
// RequireRenderFrame starts to throw.
void RendererWebFrame::OnFrameDestroyed() {
  frame_->RemoveObserver(this);
  frame_ = nullptr;
}

// Throwing only leaves a script exception pending, and the C++ code runs on. A caller must
// therefore test the result and return its fallback without using the frame.
web::Frame* RendererWebFrame::RequireRenderFrame(const binding::ErrorRaiser& errors, const char* member) const {
  if (!frame_) errors.ThrowError(FrameGoneMessage(member));
  return frame_;
}

// A fresh wrapper is made on each call, so two reads of `parent` yield different objects and `===`
// between them is false. Scripts that compare frames need something like routingId.
v8::Local<v8::Value> FrameObjectOrNull(v8::Isolate* isolate, web::Frame* frame) {
  if (!frame || !frame->is_local()) return v8::Null(isolate);
  gin::Handle<RendererWebFrame> object = RendererWebFrame::Create(isolate, frame);
  if (object.IsEmpty()) return v8::Null(isolate);
  return object.ToV8();
}

namespace {

// A fresh pipe to the main process's page services of `frame`, for one request; unbound when the frame has no
// connection to the main process.
void BindFrameUtility(web::Frame& frame, ipc::Remote<page_ipc::FrameUtilityApi>* remote) {
  renderer::BindBrowserInterface(frame, remote);
}

}  // namespace

// Blocks the renderer until the main process answers. Of the answer's tuple, element 0 says
// whether the word is right and element 3 holds the suggestions. These are appended, so
// `suggestions` keeps what it already held, and without an answer it is left untouched.
bool CheckWordSpelling(web::Frame& frame, const std::string& word, std::vector<std::string>* suggestions) {
  ipc::Remote<page_ipc::SpellCheckHost> host;
  renderer::BindBrowserInterface(frame, &host);
  if (!host.is_bound()) return false;
  auto answer = host.SyncCall(&page_ipc::SpellCheckHost::CheckSpelling, base::UTF8ToUTF16(word));
  if (!answer) return false;
  if (suggestions) {
    for (const std::u16string& suggestion : std::get<3>(*answer)) suggestions->push_back(base::UTF16ToUTF8(suggestion));
  }
  return std::get<0>(*answer);
}

namespace {}  // namespace

// Works on the frame of `object` and never on frame_, so it needs no live frame of its own. An
// object that belongs to no frame gives -1.
int32_t RendererWebFrame::FrameIdOfObject(v8::Local<v8::Object> object) {
  web::Frame* frame = renderer::FrameOfObject(object);
  return frame ? frame->routing_id() : -1;
}

void RendererWebFrame::SetFrameName(binding::ErrorRaiser errors, const std::string& name) {
  if (web::Frame* frame = RequireRenderFrame(errors, kSetNameName)) frame->set_name(name);
}

// Sends the level without waiting for a reply. When the frame has no connection to the main
// process the call does nothing and throws nothing.
void RendererWebFrame::ApplyZoomLevel(binding::ErrorRaiser errors, double level) {
  web::Frame* frame = RequireRenderFrame(errors, kSetZoomLevelName);
  if (!frame) return;
  ipc::Remote<page_ipc::FrameUtilityApi> utility;
  BindFrameUtility(*frame, &utility);
  if (utility.is_bound()) utility->SetTemporaryZoom(level);
}

// A result of 0 can mean a real level of 0, a missing connection or no answer. Only the gone frame
// can be told apart, since it also throws.
double RendererWebFrame::QueryZoomLevel(binding::ErrorRaiser errors) {
  web::Frame* frame = RequireRenderFrame(errors, kGetZoomLevelName);
  if (!frame) return 0;
  ipc::Remote<page_ipc::FrameUtilityApi> utility;
  BindFrameUtility(*frame, &utility);
  if (!utility.is_bound()) return 0;
  // Waits for the main process; no answer (no page object there, the pipe gone) reads as 0.
  std::optional<std::tuple<double>> level = utility.SyncCall(&page_ipc::FrameUtilityApi::QueryZoomLevel);
  return level ? std::get<0>(*level) : 0;
}

// The test is written as a negated >= because each comparison with NaN is false: `factor <
// kMinimumZoomFactor` would let NaN through to the level conversion. It comes before the frame
// check, which is left to ApplyZoomLevel.
void RendererWebFrame::ApplyZoomFactor(binding::ErrorRaiser errors, double factor) {
  // NaN is below every bound too.
  if (!(factor >= kMinimumZoomFactor)) return errors.ThrowError(kZoomFactorTooSmallMessage);
  ApplyZoomLevel(errors, ZoomFactorToZoomLevel(factor));
}

// Converts whatever QueryZoomLevel gives, including its fallback of 0, so this waits for the main
// process as well.
double RendererWebFrame::QueryZoomFactor(binding::ErrorRaiser errors) {
  return ZoomLevelToZoomFactor(QueryZoomLevel(errors));
}

// Three kinds of answer: a boolean for a known key, null for an unknown one, and undefined, with
// an error thrown, when the frame has gone. A key in other letter case, such as "webviewtag",
// counts as unknown.
v8::Local<v8::Value> RendererWebFrame::ReadPreference(binding::ErrorRaiser errors, const std::string& key) {
  v8::Isolate* isolate = errors.isolate();
  web::Frame* frame = RequireRenderFrame(errors, kReadPreferenceName);
  if (!frame) return v8::Undefined(isolate);
  const web::FrameSettings& settings = frame->settings();
  // The keys of the page's options the flags come from (exact, case-sensitive).
  if (key == kIsWebViewPreference) return v8::Boolean::New(isolate, !frame->opener() && settings.is_web_view);
  if (key == kHiddenPagePreference) return v8::Boolean::New(isolate, settings.embedder_window_hidden);
  if (key == "nodeIntegration") return v8::Boolean::New(isolate, settings.script_runtime_in_page);
  if (key == "webviewTag") return v8::Boolean::New(isolate, settings.embedded_view_element);
  return v8::Null(isolate);
}

bool RendererWebFrame::WordIsMisspelt(binding::ErrorRaiser errors, const std::string& word) {
  web::Frame* frame = RequireRenderFrame(errors, kWordIsMisspelledName);
  // The null test comes first, so a gone frame gives false next to the thrown error and the spell
  // checker is not asked.
  return frame && !CheckWordSpelling(*frame, word, nullptr);
}

std::vector<std::string> RendererWebFrame::SpellingSuggestions(binding::ErrorRaiser errors, const std::string& word) {
  std::vector<std::string> suggestions;
  web::Frame* frame = RequireRenderFrame(errors, kSuggestionsForWordName);
  if (frame) CheckWordSpelling(*frame, word, &suggestions);
  return suggestions;
}

// Equal limits are accepted, which pins the scale to a single value.
void RendererWebFrame::SetPageScaleLimits(binding::ErrorRaiser errors, double minimum, double maximum) {
  web::Frame* frame = RequireRenderFrame(errors, kSetPageScaleLimitsName);
  if (!frame) return;
  // Limits the view could never honour are refused rather than handed on.
  const float low = static_cast<float>(minimum);
  // Both values are narrowed to float before the tests, so the tests see what the view will get. A
  // minimum of 1e-50 is positive as a double but becomes 0 as a float, and is then refused by low
  // <= 0.
  const float high = static_cast<float>(maximum);
  if (!std::isfinite(low) || !std::isfinite(high) || low <= 0 || high <= 0 || low > high) {
    return errors.ThrowError(kPageScaleLimitsMessage);
  }
  // The limits are set on the top frame, so calling this on a subframe's object affects the whole
  // page.
  frame->top()->set_page_scale_limits(low, high);
}

void RendererWebFrame::CommitText(binding::ErrorRaiser errors, const std::string& text) {
  web::Frame* frame = RequireRenderFrame(errors, kCommitTextName);
  // A frame that is not local is passed over silently; only a gone frame raises an error.
  if (frame && frame->is_local()) frame->CommitTextToFocusedField(text);
}

std::string RendererWebFrame::AddStyleSheet(binding::CallArguments* args, binding::ErrorRaiser errors,
                                            const std::string& css) {
  web::StyleSheetOrigin origin = web::StyleSheetOrigin::kAuthor;
  // The options are read before the frame is fetched, because reading a property can run a script
  // getter and that script may remove the frame. Fetching the frame afterwards means the pointer
  // used below is current.
  if (args->PeekNext()->IsObject()) {
    binding::Dictionary options(errors.isolate(), args->PeekNext().As<v8::Object>());
    std::string text;
    // Only the exact text "user" selects the user origin. A missing option or another text leaves
    // the author origin in place, without an error.
    if (options.Get(kStyleSheetOriginKey, &text) && text == "user") origin = web::StyleSheetOrigin::kUser;
  }
  web::Frame* frame = RequireRenderFrame(errors, kAddStylesName);
  if (!frame || !frame->is_local()) return std::string();
  return frame->inserted_style_sheets().Insert(css, origin);
}

void RendererWebFrame::DropStyleSheet(binding::ErrorRaiser errors, const std::string& key) {
  web::Frame* frame = RequireRenderFrame(errors, kRemoveAddedStylesName);
  if (frame && frame->is_local()) frame->inserted_style_sheets().Remove(key, web::StyleSheetOrigin::kAuthor);
}

// Asks the document's restrictions and runs no code to find out. For a gone frame the value is
// true, next to the thrown error.
bool RendererWebFrame::EvalPermitted(binding::ErrorRaiser errors) {
  web::Frame* frame = RequireRenderFrame(errors, kEvalPermittedName);
  return !frame || !web::DocumentRestrictsEval(frame->document());
}

v8::Local<v8::Promise> RendererWebFrame::RunScript(binding::CallArguments* args, const std::u16string& code) {
  v8::Isolate* isolate = args->isolate();
  binding::Promise<v8::Local<v8::Value>> promise(isolate);
  // The handle is taken now because `promise` is moved into the completion below, after which it
  // can no longer be asked for one.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (!frame_) {
    // The runners take no ErrorRaiser and reject instead of throwing, so a script needs just one
    // way of handling failure. The callback has not been read from the arguments yet, so it is not
    // told.
    promise.RejectWithErrorMessage(FrameGoneMessage(kRunScriptName)).FromMaybe(false);
    return handle;
  }
  web::ScriptExecutionRequest request;
  request.world_id = renderer::kMainWorldId;
  request.user_gesture = TakeOptionalBool(args, false);
  v8::Local<v8::Function> callback = TakeOptionalFunction(args);
  // A single source with an empty URL: this member has no argument for naming where the code came
  // from.
  request.sources.push_back({code, net::Url()});
  request.timing = web::EvaluationTiming::kSynchronous;
  request.load_event_blocking = web::LoadEventBlocking::kDoNotBlock;
  request.back_forward_cache_option = 0;
  // From here the completion owns the promise, and binding it into the engine's callback keeps it
  // alive until the results come.
  auto completion = std::make_unique<ScriptRunCompletion>(std::move(promise), isolate, callback);
  web::ExecuteScript(*frame_, std::move(request),
                     base::BindOnce(&ScriptRunCompletion::OnResults, std::move(completion)));
  return handle;
}

v8::Local<v8::Promise> RendererWebFrame::RunScriptInWorld(binding::CallArguments* args, int32_t world_id,
                                                          v8::Local<v8::Array> scripts) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  binding::Promise<v8::Local<v8::Value>> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (!frame_) {
    promise.RejectWithErrorMessage(FrameGoneMessage(kRunScriptInWorldName)).FromMaybe(false);
    return handle;
  }
  web::ScriptExecutionRequest request;
  request.world_id = world_id;
  // The optional arguments are read in a fixed order: user gesture, mode, callback. Each may be
  // left out, so (1001, sources, callback) finds the callback as well as the full form does.
  request.user_gesture = TakeOptionalBool(args, false);
  std::string mode;
  if (args->PeekNext()->IsString()) {
    v8::String::Utf8Value text(isolate, args->PeekNext());
    mode.assign(*text, text.length());
    // A string is consumed even when it names no known mode, so the callback after it is still
    // found.
    args->Skip();
  }
  // "asynchronous" gives asynchronous evaluation that does not hold back the load event, and
  // "asynchronousBlockingOnload" gives asynchronous evaluation that does. No mode, or an unknown
  // one, means synchronous evaluation that does not block loading.
  request.timing = mode == kAsynchronousMode || mode == kAsynchronousBlockingLoadMode
                       ? web::EvaluationTiming::kAsynchronous
                       : web::EvaluationTiming::kSynchronous;
  request.load_event_blocking =
      mode == kAsynchronousBlockingLoadMode ? web::LoadEventBlocking::kBlock : web::LoadEventBlocking::kDoNotBlock;
  request.back_forward_cache_option = 1;
  // Made before the checks below, so that a refused request can tell the callback as well as the
  // promise.
  auto completion = std::make_unique<ScriptRunCompletion>(std::move(promise), isolate, TakeOptionalFunction(args));
  // World ids name worlds of this process; a negative one names none.
  if (world_id < 0) {
    completion->Fail(context_bridge::kNegativeWorldIdMessage);
    return handle;
  }
  for (uint32_t index = 0; index < scripts->Length(); ++index) {
    v8::Local<v8::Value> element;
    if (!scripts->Get(context, index).ToLocal(&element)) return handle;
    binding::Dictionary script(
        isolate, element.IsEmpty() || !element->IsObject() ? v8::Local<v8::Object>() : element.As<v8::Object>());
    std::u16string code;
    std::string url;
    // The URL is optional, so the outcome of this read is ignored and `url` stays empty without
    // one. The code is required, and its read is tested next.
    script.Get(kScriptUrlKey, &url);
    if (!script.Get(kScriptCodeKey, &code)) {
      // Nothing runs, not even the sources before this one.
      completion->Fail(kScriptWithoutCodeMessage);
      return handle;
    }
    request.sources.push_back({std::move(code), net::Url(url)});
  }
  // The engine is called once with all the sources, and only after each has been read; that is
  // what lets one bad entry stop the whole request.
  web::ExecuteScript(*frame_, std::move(request),
                     base::BindOnce(&ScriptRunCompletion::OnResults, std::move(completion)));
  return handle;
}

// By the text of the error, the reserved ids are 0 and 999. Ids such as 1, 998 or 1001 pass, while
// -1 is caught by the same <= comparison as 0.
void RendererWebFrame::ConfigureWorld(binding::ErrorRaiser errors, int32_t world_id, v8::Local<v8::Object> settings) {
  if (!RequireRenderFrame(errors, kConfigureWorldName)) return;
  // The settings apply to the whole process: the page's world and the runtime's own must keep theirs.
  if (world_id <= renderer::kMainWorldId || world_id == renderer::kIsolatedWorldId) {
    return errors.ThrowError(kReservedWorldMessage);
  }
  binding::Dictionary dictionary(errors.isolate(), settings);
  web::IsolatedWorldSettings world;
  dictionary.Get(kWorldSecurityOriginKey, &world.security_origin);
  dictionary.Get(kWorldPolicyKey, &world.content_security_policy);
  dictionary.Get(kWorldNameKey, &world.human_readable_name);
  // An origin without a policy is accepted, but not the reverse. The check runs before anything is
  // handed to the engine, so a refused call leaves the world's earlier settings as they were.
  if (!world.content_security_policy.empty() && world.security_origin.empty()) {
    return errors.ThrowError(kPolicyWithoutOriginMessage);
  }
  web::SetIsolatedWorldSettings(world_id, std::move(world));
}

// Uses no frame, so it also answers after the frame has gone. The figures are read once and
// converted into a script object, which does not follow later changes of the cache.
v8::Local<v8::Value> RendererWebFrame::ResourceCacheStats(v8::Isolate* isolate) {
  const web::ResourceCacheStatistics engine = web::GetResourceCacheStatistics();
  auto entry = [](const web::ResourceCacheEntry& from) {
    return content::ResourceTypeStat{from.count, from.size, from.live_size};
  };
  // By name: the script object lists the kinds in another order than the engine.
  content::ResourceTypeStats stats;
  stats.images = entry(engine.images);
  stats.css_style_sheets = entry(engine.css_style_sheets);
  stats.scripts = entry(engine.scripts);
  stats.xsl_style_sheets = entry(engine.xsl_style_sheets);
  stats.fonts = entry(engine.fonts);
  stats.other = entry(engine.other);
  return binding::Converter<content::ResourceTypeStats>::ToScript(isolate, stats);
}

// Clears the resource cache and then reports critical memory pressure, so that other holders of
// memory that listen for it can let go as well. Like the statistics, it works without a frame.
void RendererWebFrame::FlushResourceCache() {
  web::ClearResourceCache();
  web::NotifyMemoryPressure(web::MemoryPressureLevel::kCritical);
}

v8::Local<v8::Value> RendererWebFrame::FrameByRoutingId(v8::Isolate* isolate, int32_t routing_id) {
  // Only frames of the caller's own page: a page must not reach the frames of other pages of the process.
  web::Frame* caller = renderer::FrameOfContext(isolate->GetCurrentContext());
  // The caller is the frame of the running script, not frame_, which is why the lookup outlives
  // the wrapped frame. A context without a frame gets null.
  if (!caller) return v8::Null(isolate);
  web::Frame* found = caller->tree().FromRoutingId(routing_id);
  // An unknown id and the id of another page's frame give the same null, so the answer does not
  // tell a script whether such a frame exists.
  if (!found || !InSamePage(*caller, *found)) return v8::Null(isolate);
  return FrameObjectOrNull(isolate, found);
}

// Checks the provider before the frame, because the property test can run script through a proxy
// and that script may remove the frame. Nothing is replaced until both checks have passed.
void RendererWebFrame::InstallSpellCheckProvider(binding::ErrorRaiser errors, const std::string& language,
                                                 v8::Local<v8::Object> provider) {
  v8::Isolate* isolate = errors.isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  bool has_function = false;
  // A provider whose test throws (a proxy's trap) leaves that exception to the caller.
  if (!provider->HasOwnProperty(context, Text(isolate, text_check::kProviderFunctionName)).To(&has_function)) return;
  if (!has_function) {
    errors.ThrowError(kNoProviderFunctionMessage);
    return;
  }
  web::Frame* frame = RequireRenderFrame(errors, kSetSpellCheckProviderName);
  if (!frame) return;
  // The frame's earlier provider is taken out before the new one goes in. Since this follows all
  // the checks, a refused provider leaves the earlier one working.
  if (SpellCheckProviderHolder* holder = SpellCheckProviderHolder::ForFrame(*frame)) holder->Uninstall();
  // Two frames are involved: the one whose text is to be checked, and the one of the script that
  // installs the provider. They can differ, for example when a page calls this on its child's
  // frame object.
  SpellCheckProviderHolder::Install(*frame, renderer::FrameOfContext(context),
                                    std::make_unique<text_check::ScriptTextChecker>(language, isolate, provider));
}

// The search starts from the wrapped frame, not from the caller's, and a name that is not found
// gives null.
v8::Local<v8::Value> RendererWebFrame::FrameByName(binding::ErrorRaiser errors, const std::string& name) {
  web::Frame* frame = RequireRenderFrame(errors, kFrameByNameName);
  if (!frame) return v8::Null(errors.isolate());
  return FrameObjectOrNull(errors.isolate(), frame->tree().FindByName(*frame, name));
}

// Shared body of the frame properties. `pick` is a plain function pointer, so the lambdas passed
// in must capture nothing; it runs only with a live frame and may return null, which becomes a
// script null.
v8::Local<v8::Value> RendererWebFrame::Related(const binding::ErrorRaiser& errors, const char* member,
                                               web::Frame* (*pick)(web::Frame&)) {
  web::Frame* frame = RequireRenderFrame(errors, member);
  if (!frame) return v8::Null(errors.isolate());
  return FrameObjectOrNull(errors.isolate(), pick(*frame));
}

v8::Local<v8::Value> RendererWebFrame::OpenerFrame(binding::ErrorRaiser errors) {
  return Related(errors, kOpenerName, [](web::Frame& frame) { return frame.opener(); });
}
// For a top frame there is no parent, so the property reads as null, as it does when the parent
// lives in another process.
v8::Local<v8::Value> RendererWebFrame::ParentFrame(binding::ErrorRaiser errors) {
  return Related(errors, kParentName, [](web::Frame& frame) { return frame.parent(); });
}
v8::Local<v8::Value> RendererWebFrame::TopFrame(binding::ErrorRaiser errors) {
  return Related(errors, kTopName, [](web::Frame& frame) { return frame.top(); });
}
v8::Local<v8::Value> RendererWebFrame::FirstChildFrame(binding::ErrorRaiser errors) {
  return Related(errors, kFirstChildName, [](web::Frame& frame) { return frame.first_child(); });
}
v8::Local<v8::Value> RendererWebFrame::NextSiblingFrame(binding::ErrorRaiser errors) {
  return Related(errors, kNextSiblingName, [](web::Frame& frame) { return frame.next_sibling(); });
}

// The fallback for a gone frame is 0, next to the thrown error, and differs from the -1 that
// frameIdOfObject gives for an object without a frame.
int32_t RendererWebFrame::FrameRoutingId(binding::ErrorRaiser errors) {
  web::Frame* frame = RequireRenderFrame(errors, kRoutingIdName);
  return frame ? frame->routing_id() : 0;
}

// A new script member needs three things: a name constant, a method of the class and an entry
// here. A method without an entry stays out of reach of scripts.
gin::ObjectTemplateBuilder RendererWebFrame::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  auto member = [isolate](auto method) {
    return binding::CreateMemberFunctionTemplate(isolate, method, kRendererWebFrameTypeName);
  };
  // An empty setter template is what makes the properties read-only.
  const v8::Local<v8::FunctionTemplate> no_setter;
  // Methods, then the read-only properties, in the order of the member table.
  return gin::ObjectTemplateBuilder(isolate, kRendererWebFrameTypeName)
      .SetMethod(kFrameIdOfObjectName, member(&RendererWebFrame::FrameIdOfObject))
      .SetMethod(kSetNameName, member(&RendererWebFrame::SetFrameName))
      .SetMethod(kSetZoomLevelName, member(&RendererWebFrame::ApplyZoomLevel))
      .SetMethod(kGetZoomLevelName, member(&RendererWebFrame::QueryZoomLevel))
      .SetMethod(kSetZoomFactorName, member(&RendererWebFrame::ApplyZoomFactor))
      .SetMethod(kGetZoomFactorName, member(&RendererWebFrame::QueryZoomFactor))
      .SetMethod(kReadPreferenceName, member(&RendererWebFrame::ReadPreference))
      .SetMethod(kWordIsMisspelledName, member(&RendererWebFrame::WordIsMisspelt))
      .SetMethod(kSuggestionsForWordName, member(&RendererWebFrame::SpellingSuggestions))
      .SetMethod(kSetPageScaleLimitsName, member(&RendererWebFrame::SetPageScaleLimits))
      .SetMethod(kEmbedderElementNamesName, member(&renderer::RendererClientCore::RunWithEmbedderElementNames))
      .SetMethod(kCommitTextName, member(&RendererWebFrame::CommitText))
      .SetMethod(kAddStylesName, member(&RendererWebFrame::AddStyleSheet))
      .SetMethod(kRemoveAddedStylesName, member(&RendererWebFrame::DropStyleSheet))
      .SetMethod(kEvalPermittedName, member(&RendererWebFrame::EvalPermitted))
      .SetMethod(kRunScriptName, member(&RendererWebFrame::RunScript))
      .SetMethod(kRunScriptInWorldName, member(&RendererWebFrame::RunScriptInWorld))
      .SetMethod(kConfigureWorldName, member(&RendererWebFrame::ConfigureWorld))
      .SetMethod(kResourceCacheStatisticsName, member(&RendererWebFrame::ResourceCacheStats))
      .SetMethod(kClearResourceCacheName, member(&RendererWebFrame::FlushResourceCache))
      .SetMethod(kSetSpellCheckProviderName, member(&RendererWebFrame::InstallSpellCheckProvider))
      .SetMethod(kFrameByRoutingIdName, member(&RendererWebFrame::FrameByRoutingId))
      .SetMethod(kFrameByNameName, member(&RendererWebFrame::FrameByName))
      .SetProperty(kOpenerName, member(&RendererWebFrame::OpenerFrame), no_setter)
      .SetProperty(kParentName, member(&RendererWebFrame::ParentFrame), no_setter)
      .SetProperty(kTopName, member(&RendererWebFrame::TopFrame), no_setter)
      .SetProperty(kFirstChildName, member(&RendererWebFrame::FirstChildFrame), no_setter)
      .SetProperty(kNextSiblingName, member(&RendererWebFrame::NextSiblingFrame), no_setter)
      .SetProperty(kRoutingIdName, member(&RendererWebFrame::FrameRoutingId), no_setter);
}

// The frame comes from the context that owns `exports`, so each context loading the module gets an
// object for its own frame. Without a frame the object is still exported, and its frame members
// throw from the start.
void InitializeWebFrameModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                              v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  gin::Handle<RendererWebFrame> frame = RendererWebFrame::Create(isolate, renderer::FrameOfObject(exports));
  // Without a wrapper nothing is set, and `exports` stays without the "pageFrame" entry.
  if (frame.IsEmpty()) return;
  binding::ModuleExports(exports, context).Set(kWebFrameExport, frame.ToV8());
}

}  // namespace api
