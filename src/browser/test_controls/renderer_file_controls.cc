#include "src/browser/test_controls/renderer_file_controls.h"

#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/test/renderer_test_control_calls.h"
#include "src/binding/promise.h"
#include "src/browser/page/api/web_page.h"

namespace test_controls {
namespace {

// pickFileInPage(pageId, routingId, worldId, globalName, path): a promise of whether the page's renderer put a
// file object of `path` under `globalName` in that world of its frame (false without a live renderer).
v8::Local<v8::Promise> PickFileInPage(v8::Isolate* isolate, int32_t page_id, int32_t routing_id, int32_t world_id,
                                      std::string global_name, std::string path) {
  binding::Promise<bool> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  api::WebPage* page = api::WebPage::FromId(page_id);
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  content::RenderProcessHost* process = contents ? contents->GetPrimaryMainFrameProcess() : nullptr;
  if (!process || process->HasExited() || !process->channel()) {
    promise.Resolve(false);
    return handle;
  }
  content::PickFileInRenderer(
      process, routing_id, world_id, std::move(global_name), std::move(path),
      base::BindOnce([](binding::Promise<bool> promise, bool put) { promise.Resolve(put); }, std::move(promise)));
  return handle;
}

}  // namespace

void AddRendererFileControls(binding::ModuleExports& members) { members.SetMethod("pickFileInPage", &PickFileInPage); }

}  // namespace test_controls
