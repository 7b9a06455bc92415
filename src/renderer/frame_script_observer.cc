/*
 * Turns a frame's script-context and layout events into calls on the renderer client and the main
 * process. Creation and release notices pass one world filter, so the client hears of a single
 * world per frame. Under context isolation, the main world's set-up also makes the isolated one.
 */
#include "src/renderer/frame_script_observer.h"

#include "engine/ipc/remote.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/isolated_world_settings.h"
#include "src/common/page_ipc/frame_utility_api.h"
#include "src/renderer/browser_interface.h"
#include "src/renderer/renderer_client_core.h"
#include "src/renderer/world_ids.h"

namespace renderer {
namespace {

constexpr char kBlankPage[] = "about:blank";

}  // namespace

FrameScriptObserver::FrameScriptObserver(web::Frame& frame, RendererClientCore& client)
    : frame_(frame), client_(client) {}

FrameScriptObserver::~FrameScriptObserver() = default;

bool FrameScriptObserver::RuntimeAllowedInFrame() const {
  return !frame_.parent() || frame_.settings().script_runtime_in_sub_frames;
}

bool FrameScriptObserver::ShouldNotifyClient(int world_id) const {
  if (frame_.settings().script_runtime_in_sub_frames && frame_.parent() && frame_.url().spec() == kBlankPage) {
    return false;
  }
  // With isolation on but the runtime off in sub-frames, a child frame falls through: its main
  // world is reported, as no isolated one is made for it.
  if (frame_.settings().context_isolation && RuntimeAllowedInFrame()) return world_id == kIsolatedWorldId;
  return world_id == kMainWorldId;
}

void FrameScriptObserver::DidClearWindowObject() {
  // Every document gets its main world's context at once, whether or not the page has scripts: the
  // runtime's set-up hangs on it.
  v8::HandleScope handle_scope(frame_.script_contexts().isolate());
  frame_.script_contexts().ContextForWorld(kMainWorldId);
}

void FrameScriptObserver::DidMeaningfulLayout(MeaningfulLayout layout) {
  if (layout != MeaningfulLayout::kFirstNonEmpty) return;
  ipc::Remote<page_ipc::FrameUtilityApi> utility;
  BindBrowserInterface(frame_, &utility);
  if (utility.is_bound()) utility->ReportFirstLayout();
}

void FrameScriptObserver::DidInstallConditionalFeatures(v8::Local<v8::Context> context, int world_id) {
  // Here neither the client is notified nor the isolated world made; only the flag records it.
  if (frame_.opener() && frame_.shows_initial_empty_document() && frame_.url().spec() != kBlankPage) {
    delayed_setup_ = true;
    return;
  }
  delayed_setup_ = false;
  // Microtasks queued during the set-up do not run when this scope ends.
  v8::MicrotasksScope microtasks(context->GetIsolate(), v8::MicrotasksScope::kDoNotRunMicrotasks);
  if (ShouldNotifyClient(world_id)) client_.DidCreateScriptContext(context, frame_);
  // The isolated context comes first, so it exists when the overrides are set up. A nested call
  // for that world fails the main-world test and cannot recurse.
  if (world_id == kMainWorldId && frame_.settings().context_isolation && RuntimeAllowedInFrame()) {
    CreateIsolatedWorldContext();
    // The frame of an embedded web view is the view's own page: the embedder's runtime gives it nothing.
    if (!RendererClientCore::IsWebViewFrame(frame_)) client_.SetupMainWorldOverrides(context, frame_);
  }
}

void FrameScriptObserver::WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) {
  if (ShouldNotifyClient(world_id)) client_.WillReleaseScriptContext(context, frame_);
}

void FrameScriptObserver::CreateIsolatedWorldContext() {
  web::IsolatedWorldSettings settings;
  settings.security_origin = frame_.origin().Serialize();
  settings.human_readable_name = kIsolatedWorldName;
  // Registered before the context is requested, so the world already has its origin and name by
  // then.
  web::SetIsolatedWorldSettings(kIsolatedWorldId, std::move(settings));
  frame_.script_contexts().ContextForWorld(kIsolatedWorldId);
}

}  // namespace renderer
