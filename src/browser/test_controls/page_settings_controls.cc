/*
 * Lets scripts read back the settings that a page's renderer holds for the page's main frame, and
 * how often the process built its default font families. PageRendererSettings returns its promise
 * at once and asks the renderer for a dump; the answer comes to a callback, which picks the main
 * frame's entry out of the dump's frame list by routing id. The promise, that id and a hold on the
 * event loop travel to the callback in one heap object.
 */
#include "src/browser/test_controls/page_settings_controls.h"

#include <memory>
#include <optional>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/test/renderer_test_control_calls.h"
#include "src/binding/module_exports.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/default_font_families.h"
#include "src/runtime/event_loop_task_runner.h"

namespace test_controls {
namespace {

// What has to outlast the call until the renderer answers. The callback owns it, so the loop is
// held until the callback has run or is dropped.
struct PendingSettings {
  binding::Promise<base::Value> promise;
  // Read when the dump is asked for, so the answer is matched to the frame that was the main one
  // then, even if the page has changed frames since.
  int routing_id;
  runtime::EventLoopTaskRunner::KeepAlive keep_alive;
};

// pageRendererSettings(page): a promise of the settings the page's renderer holds for its main frame, as the
// main process sent them; null when the renderer does not have the frame. Rejected without a renderer.
v8::Local<v8::Promise> PageRendererSettings(v8::Isolate* isolate, api::WebPage* page) {
  binding::Promise<base::Value> promise(isolate);
  // Taken first, because the promise itself is moved into the pending object below.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  content::RenderFrameHost* frame = contents ? contents->GetPrimaryMainFrame() : nullptr;
  content::RenderProcessHost* process = frame ? frame->GetProcess() : nullptr;
  if (!process || process->HasExited()) {
    promise.RejectWithErrorMessage("The page has no renderer");
    return handle;
  }
  auto pending = std::make_unique<PendingSettings>(
      PendingSettings{std::move(promise), frame->GetRoutingID(), runtime::EventLoopTaskRunner::KeepCurrentLoopAlive()});
  content::DumpRenderer(process, base::BindOnce(
                                     [](std::unique_ptr<PendingSettings> pending, std::optional<base::Value> dump) {
                                       if (!dump || !dump->is_dict()) {
                                         pending->promise.RejectWithErrorMessage(content::kNoAnswer);
                                         return;
                                       }
                                       const base::Value::List* frames = dump->GetDict().FindList("frames");
                                       // A dump without a frame list counts as not having the
                                       // frame: the promise resolves with null instead of
                                       // rejecting.
                                       if (!frames) {
                                         pending->promise.Resolve(base::Value());
                                         return;
                                       }
                                       // With routing_id 7 and entries for 3 and 7, the first is
                                       // skipped and the second settles the promise; the return
                                       // then keeps the line after the loop from settling it
                                       // again.
                                       for (const base::Value& entry : *frames) {
                                         const base::Value::Dict& frame = entry.GetDict();
                                         if (frame.FindInt("routingId") != pending->routing_id) continue;
                                         const base::Value* settings = frame.Find("settings");
                                         // Cloned because the pointer leads into the dump, which
                                         // ends with this callback. A matching entry without
                                         // settings gives null.
                                         pending->promise.Resolve(settings ? settings->Clone() : base::Value());
                                         return;
                                       }
                                       pending->promise.Resolve(base::Value());
                                     },
                                     std::move(pending)));
  return handle;
}

}  // namespace

void AddPageSettingsControls(binding::ModuleExports& members) {
  members
      .SetMethod("pageRendererSettings", &PageRendererSettings)
      // defaultFontFamiliesBuildCount(): how many times the process built its default font families.
      .SetMethod("defaultFontFamiliesBuildCount", &browser::DefaultFontFamiliesBuildCountForTesting);
}

}  // namespace test_controls
