// A page's renderer and its settings: crash state and a forced end, background throttling, audio, key
// forwarding, saving, and the renderer preferences of peer connections (address policy and port range).

#include "engine/base/functional/bind.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/time.h"
#include "engine/content/browser/desktop_streams_registry.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/common/renderer_interfaces.h"
#include "src/binding/promise.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_texts.h"
#include "src/browser/page/page_preferences.h"
#include "src/browser/page/save_page_handler.h"
#include "src/browser/window/api/platform_window_converter.h"
#include "src/browser/window/platform_window.h"
#include "src/runtime/process_bindings.h"

namespace api {
namespace {

// How long a renderer told to end may take before it is ended from here.
constexpr base::TimeDelta kForcedEndGrace = base::TimeDelta::FromMilliseconds(5000);
// The same code goes to the renderer's own crash request and to both Shutdown calls below, so the
// exit code does not tell which path ended the process.
constexpr int kForcedCrashExitCode = 2;

}  // namespace

// The argument is only peeked at, not consumed. Nothing is thrown for a missing or unsuitable
// value: both reach SetOwnerWindow as null, just as an explicit null would.
void WebPage::SetOwnerWindowFromScript(binding::CallArguments* args) {
  browser::PlatformWindow* window = nullptr;
  v8::Local<v8::Value> value = args->PeekNext();
  // A failed conversion resets the pointer, so nothing a converter may have written before failing
  // is taken for a window.
  if (!value.IsEmpty() && !binding::ConvertFromScript(args->isolate(), value, &window)) window = nullptr;
  SetOwnerWindow(window);
}

// A page without an owner window gives script null, not undefined or an empty handle.
v8::Local<v8::Value> WebPage::GetOwnerWindowObject(v8::Isolate* isolate) {
  if (!owner_window_) return v8::Null(isolate);
  return binding::ConvertToScript(isolate, owner_window_.get());
}

void WebPage::SetBackgroundThrottling(bool allowed) {
  // Stored before the window is told, because the update below reads this flag and would otherwise
  // apply the old value. Without a window the flag is simply kept.
  background_throttling_ = allowed;
  // The window reads the flag back through the page's throttling source.
  if (owner_window_) owner_window_->UpdateBackgroundThrottling();
}

bool WebPage::IsCrashed() { return web_contents() && web_contents()->IsCrashed(); }

// Ends the main frame's renderer in one of two ways: by asking it to crash itself, with a delayed
// check behind that, or by shutting it down from here when there is no control channel to ask
// through.
void WebPage::CrashRenderer() {
  content::RenderProcessHost* process = web_contents() ? web_contents()->GetPrimaryMainFrameProcess() : nullptr;
  // A process that has not started or has already exited leaves nothing to end, so the call does
  // nothing.
  if (!process || process->HasExited() || !process->IsInitialized()) return;
  content::RendererControl* renderer = process->renderer();
  if (!renderer) return process->Shutdown(kForcedCrashExitCode);
  // The renderer writes its crash report and ends itself; one that does not is ended after a while.
  renderer->CrashProcess(kForcedCrashExitCode);
  // The task carries the process ID, not the host pointer, because the host may be destroyed
  // during the five seconds of grace.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(
      base::BindOnce(
          [](int process_id) {
            // FromID gives null once the host is gone, and HasExited covers a renderer that ended
            // itself in time; in both cases the task does nothing.
            content::RenderProcessHost* process = content::RenderProcessHost::FromID(process_id);
            if (process && !process->HasExited()) process->Shutdown(kForcedCrashExitCode);
          },
          process->GetID()),
      kForcedEndGrace);
}

// Failures reject the returned promise instead of throwing. The path is tested first, so a
// relative path on a page without contents is reported as a path error.
v8::Local<v8::Promise> WebPage::SavePage(v8::Isolate* isolate, const base::FilePath& path, content::SavePageType type) {
  binding::Promise<void> promise(isolate);
  // Taken now because the promise is moved into the handler further down, while the handle still
  // has to be returned to script.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (!path.IsAbsolute()) {
    promise.RejectWithErrorMessage(page_texts::kRelativeSavePathMessage);
    return handle;
  }
  if (!web_contents()) {
    promise.RejectWithErrorMessage(page_texts::kNothingToSaveMessage);
    return handle;
  }
  (new browser::SavePageHandler(web_contents(), std::move(promise)))->Handle(path, type);
  return handle;
}

void WebPage::SetAudioMuted(bool muted) {
  if (web_contents()) web_contents()->SetAudioMuted(muted);
}

bool WebPage::IsAudioMuted() { return web_contents() && web_contents()->IsAudioMuted(); }

bool WebPage::IsCurrentlyAudible() { return web_contents() && web_contents()->IsCurrentlyAudible(); }

// The setting lives in the preferences attached to the web contents, not in this object, so a call
// made without contents is dropped and not remembered.
void WebPage::SetNoKeyForwarding(bool ignore) {
  browser::PagePreferences* preferences =
      web_contents() ? browser::PagePreferences::FromWebContents(web_contents()) : nullptr;
  if (preferences) preferences->set_ignore_menu_shortcuts(ignore);
}

// Keeps the parameters in device_emulation_, replacing earlier ones. Remote pages, and pages
// without contents or a render view host, are left as they were.
void WebPage::EnableDeviceEmulation(const content::DeviceEmulationParams& params) {
  if (type_ == PageType::kRemote || !web_contents() || !web_contents()->GetRenderViewHost()) return;
  device_emulation_ = params;
}

void WebPage::DisableDeviceEmulation() {
  if (type_ == PageType::kRemote || !web_contents() || !web_contents()->GetRenderViewHost()) return;
  device_emulation_.reset();
}

// The process ID is settled during the call and the measuring is left to a posted task, so only
// the plain ID crosses over and no host pointer has to outlive the call.
v8::Local<v8::Promise> WebPage::GetProcessMemoryInfo(v8::Isolate* isolate) {
  binding::Promise<binding::Dictionary> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  content::RenderProcessHost* process =
      web_contents() && web_contents()->GetPrimaryMainFrame() ? web_contents()->GetPrimaryMainFrameProcess() : nullptr;
  // The null ID stands for no main frame, no process, an exited process, or a host that reports no
  // ID; one test below rejects them all.
  const base::ProcessId pid = process && !process->HasExited() ? process->GetPid() : base::kNullProcessId;
  if (pid == base::kNullProcessId) {
    promise.RejectWithErrorMessage(runtime::kMemoryDumpFailedMessage);
    return handle;
  }
  // Answered from a task, like any other question to the engine.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&runtime::SettleProcessMemoryInfo, std::move(promise), pid));
  return handle;
}

// Registers this page's main frame as a capture source on behalf of the requester and returns the
// registry's ID for it. The requester may be null; that, like a missing frame or process on either
// side, gives an empty string.
std::string WebPage::GetMediaSourceId(WebPage* requester) {
  content::RenderFrameHost* source = web_contents() ? web_contents()->GetPrimaryMainFrame() : nullptr;
  content::RenderFrameHost* asking =
      requester && requester->web_contents() ? requester->web_contents()->GetPrimaryMainFrame() : nullptr;
  // A main frame that no renderer serves yet has no ids to capture or to ask with.
  if (!source || !asking || !source->GetProcess() || !asking->GetProcess()) return std::string();
  content::DesktopMediaID media;
  media.type = content::DesktopMediaID::Type::kWebContents;
  media.web_contents_id = {source->GetProcess()->GetID(), source->GetRoutingID()};
  // The asking frame's process, routing ID and origin go in as the party the stream is registered
  // for; the frame to be captured is named only inside media. Swapping the two would register the
  // wrong page.
  return content::DesktopStreamsRegistry::GetInstance()->RegisterStream(
      asking->GetProcess()->GetID(), asking->GetRoutingID(), net::Origin::Create(asking->GetLastCommittedURL()), media,
      content::DesktopStreamsRegistry::kTabCapture);
}

std::string WebPage::GetRendererPolicyText() {
  return web_contents() ? web_contents()->GetMutableRendererPrefs()->webrtc_ip_handling_policy : std::string();
}

// The text is stored as given, with no check here against known policies. An unchanged text
// returns early and spares the renderer a sync.
void WebPage::SetRendererPolicyText(const std::string& text) {
  if (!web_contents()) return;
  content::RendererPreferences* preferences = web_contents()->GetMutableRendererPrefs();
  if (preferences->webrtc_ip_handling_policy == text) return;
  preferences->webrtc_ip_handling_policy = text;
  // The assignment above changes only the browser's copy of the preferences; this call passes them
  // on to the renderer.
  web_contents()->SyncRendererPrefs();
}

// Builds a new object on each call, so changing it in script does not alter the preferences.
// Without contents both ends are 0.
v8::Local<v8::Value> WebPage::GetRendererPortRange(v8::Isolate* isolate) {
  binding::Dictionary range = binding::Dictionary::CreateEmpty(isolate);
  const content::RendererPreferences* preferences =
      web_contents() ? web_contents()->GetMutableRendererPrefs() : nullptr;
  range.Set(page_texts::kPortRangeMinKey, preferences ? static_cast<uint32_t>(preferences->webrtc_udp_min_port) : 0u);
  range.Set(page_texts::kPortRangeMaxKey, preferences ? static_cast<uint32_t>(preferences->webrtc_udp_max_port) : 0u);
  return range.GetHandle();
}

// Arguments are checked before the contents, so a bad range throws even on a page that has no web
// contents.
void WebPage::SetRendererPortRange(binding::CallArguments* args) {
  binding::Dictionary range;
  uint32_t min = 0;
  uint32_t max = 0;
  if (!args->GetNext(&range) || !range.Get(page_texts::kPortRangeMinKey, &min) ||
      !range.Get(page_texts::kPortRangeMaxKey, &max)) {
    return args->ThrowErrorMessage(page_texts::kPortRangeNotObjectMessage);
  }
  // 0 to 0 passes, while 0 to 5000 is refused because a zero minimum is accepted only with a zero
  // maximum. A range of 70000 to 80 gets past this line, since only max is compared with 65535,
  // and is caught by the reversed check below.
  if (max > 65535 || (min == 0 && max != 0)) return args->ThrowErrorMessage(page_texts::kPortRangeOutOfBoundsMessage);
  if (min > max) return args->ThrowErrorMessage(page_texts::kPortRangeReversedMessage);
  if (!web_contents()) return;
  content::RendererPreferences* preferences = web_contents()->GetMutableRendererPrefs();
  if (preferences->webrtc_udp_min_port == min && preferences->webrtc_udp_max_port == max) return;
  // The narrowing loses nothing: the checks above leave min <= max <= 65535.
  preferences->webrtc_udp_min_port = static_cast<uint16_t>(min);
  preferences->webrtc_udp_max_port = static_cast<uint16_t>(max);
  web_contents()->SyncRendererPrefs();
}

}  // namespace api
