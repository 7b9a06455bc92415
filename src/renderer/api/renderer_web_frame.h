#pragma once

// The renderer's web-frame object: what only the renderer can do for a frame, for the runtime's renderer-side
// scripts. The web-frame module exports one (under "pageFrame") for the frame of the context that loads it;
// every member that yields a frame makes a new one.
//
//   pageFrame.runPageScriptCode('document.title').then((title) => ...);
//   pageFrame.runScriptSourcesInANumberedWorld(1001, [{code: '1 + 1'}], false, 'asynchronous', callback);
//   pageFrame.parent?.routingId;
//
// The object observes its frame and owns nothing. Once the frame is gone every member that needs it throws an
// Error naming the member ("The frame of this web-frame object went, so <name> can no longer run") and answers
// its fallback; the two script runners reject their promise instead; frameIdOfObject and frameByRoutingId keep
// working. A script result of another world reaches the caller as a copy of the caller's world (the context
// bridge), and the result callback always runs before the promise settles.
//
// Renderer main thread only.

#include <v8.h>

#include <string>
#include <vector>

#include "engine/gin/handle.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/renderer/web/frame_observer.h"
#include "src/binding/call_arguments.h"
#include "src/binding/error_raiser.h"
#include "src/common/api/page_zoom.h"
#include "src/renderer/renderer_client_core.h"

namespace web {
class Frame;
}

namespace api {

// Names and texts fixed by their length (recorded in docs/api.md).
inline constexpr char kWebFrameExport[] = "pageFrame";
inline constexpr char kRendererWebFrameTypeName[] = "RendererWebFrame";
inline constexpr char kFrameGoneLead[] = "The frame of this web-frame object went, so ";
inline constexpr char kFrameGoneTail[] = " can no longer run";
inline constexpr char kRunScriptName[] = "runPageScriptCode";
inline constexpr char kRunScriptInWorldName[] = "runScriptSourcesInANumberedWorld";
inline constexpr char kAsynchronousMode[] = "asynchronous";
inline constexpr char kAsynchronousBlockingLoadMode[] = "asynchronousBlockingOnload";
inline constexpr char kScriptCodeKey[] = "code";
inline constexpr char kScriptUrlKey[] = "url";
inline constexpr char kScriptWithoutCodeMessage[] = "No code given.";
inline constexpr char kNoResultMessage[] =
    "No script of the request gave a result: the world or the frame went before the request could finish.";
inline constexpr char kEmptyResultMessage[] =
    "The first script of this request gave no value: it threw, its promise was rejected, or it gave nothing back.";
inline constexpr char kResultNotCopiedMessage[] =
    "The result could not be copied into the world that had asked for it.";
inline constexpr char kSetZoomLevelName[] = "setZoomLevel";
inline constexpr char kGetZoomLevelName[] = "getZoomLevel";
inline constexpr char kReadPreferenceName[] = "preferenceOfPage";
inline constexpr char kIsWebViewPreference[] = "isWebView";
inline constexpr char kHiddenPagePreference[] = "hiddenPage";
// The renderer client's own operation, under the name its isolated API gives it too.
inline constexpr const char* kEmbedderElementNamesName = renderer::kEmbedderElementNamesMethod;
inline constexpr char kCommitTextName[] = "commitText";
inline constexpr char kWordIsMisspelledName[] = "wordIsMisspelled";
inline constexpr char kSuggestionsForWordName[] = "suggestionsForWord";
inline constexpr char kSetSpellCheckProviderName[] = "setSpellCheckProvider";
inline constexpr char kNoProviderFunctionMessage[] = "The provider has no spellCheck";
inline constexpr char kStyleSheetOriginKey[] = "sheetFrom";
inline constexpr char kWorldSecurityOriginKey[] = "securityOrigin";
inline constexpr char kWorldPolicyKey[] = "csp";
inline constexpr char kWorldNameKey[] = "name";
inline constexpr char kPolicyWithoutOriginMessage[] = "A content security policy for a world needs its origin, too.";
inline constexpr char kReservedWorldMessage[] =
    "Only isolated worlds of the page's own scripts can be configured: not 0, 999 or a negative id";
inline constexpr char kPageScaleLimitsMessage[] =
    "Page-scale limits must be finite and positive, the minimum not above the maximum";

class RendererWebFrame : public gin::Wrappable<RendererWebFrame>, public web::FrameObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // `frame` may be null: the object then has no frame from the start.
  static gin::Handle<RendererWebFrame> Create(v8::Isolate* isolate, web::Frame* frame);

  RendererWebFrame(const RendererWebFrame&) = delete;
  RendererWebFrame& operator=(const RendererWebFrame&) = delete;
  ~RendererWebFrame() override;

  web::Frame* frame() const { return frame_; }

  // Script members, in binding order.
  int32_t FrameIdOfObject(v8::Local<v8::Object> object);
  void SetFrameName(binding::ErrorRaiser errors, const std::string& name);
  void ApplyZoomLevel(binding::ErrorRaiser errors, double level);
  double QueryZoomLevel(binding::ErrorRaiser errors);
  void ApplyZoomFactor(binding::ErrorRaiser errors, double factor);
  double QueryZoomFactor(binding::ErrorRaiser errors);
  v8::Local<v8::Value> ReadPreference(binding::ErrorRaiser errors, const std::string& key);
  bool WordIsMisspelt(binding::ErrorRaiser errors, const std::string& word);
  std::vector<std::string> SpellingSuggestions(binding::ErrorRaiser errors, const std::string& word);
  void SetPageScaleLimits(binding::ErrorRaiser errors, double minimum, double maximum);
  void CommitText(binding::ErrorRaiser errors, const std::string& text);
  std::string AddStyleSheet(binding::CallArguments* args, binding::ErrorRaiser errors, const std::string& css);
  void DropStyleSheet(binding::ErrorRaiser errors, const std::string& key);
  bool EvalPermitted(binding::ErrorRaiser errors);
  v8::Local<v8::Promise> RunScript(binding::CallArguments* args, const std::u16string& code);
  v8::Local<v8::Promise> RunScriptInWorld(binding::CallArguments* args, int32_t world_id, v8::Local<v8::Array> scripts);
  void ConfigureWorld(binding::ErrorRaiser errors, int32_t world_id, v8::Local<v8::Object> settings);
  v8::Local<v8::Value> ResourceCacheStats(v8::Isolate* isolate);
  void FlushResourceCache();
  void InstallSpellCheckProvider(binding::ErrorRaiser errors, const std::string& language,
                                 v8::Local<v8::Object> provider);
  v8::Local<v8::Value> FrameByRoutingId(v8::Isolate* isolate, int32_t routing_id);
  v8::Local<v8::Value> FrameByName(binding::ErrorRaiser errors, const std::string& name);
  v8::Local<v8::Value> OpenerFrame(binding::ErrorRaiser errors);
  v8::Local<v8::Value> ParentFrame(binding::ErrorRaiser errors);
  v8::Local<v8::Value> TopFrame(binding::ErrorRaiser errors);
  v8::Local<v8::Value> FirstChildFrame(binding::ErrorRaiser errors);
  v8::Local<v8::Value> NextSiblingFrame(binding::ErrorRaiser errors);
  int32_t FrameRoutingId(binding::ErrorRaiser errors);

  // web::FrameObserver:
  void OnFrameDestroyed() override;

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kRendererWebFrameTypeName; }

 private:
  explicit RendererWebFrame(web::Frame* frame);

  // The frame, or null with the frame-gone Error thrown for `member`.
  web::Frame* RequireRenderFrame(const binding::ErrorRaiser& errors, const char* member) const;
  v8::Local<v8::Value> Related(const binding::ErrorRaiser& errors, const char* member,
                               web::Frame* (*pick)(web::Frame&));

  web::Frame* frame_;
};

// Whether the main process's spell checker takes `word` as correctly spelled, with its suggestions when it does
// not (into `suggestions` when given); false when no main process answers.
bool CheckWordSpelling(web::Frame& frame, const std::string& word, std::vector<std::string>* suggestions);

// A new frame object for `frame` (null for none or a frame of another process).
v8::Local<v8::Value> FrameObjectOrNull(v8::Isolate* isolate, web::Frame* frame);

void InitializeWebFrameModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context, void* priv);

}  // namespace api
