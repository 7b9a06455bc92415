#include "src/browser/test_controls/spelling_controls.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/bind.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/test/input_test_control_calls.h"
#include "src/binding/promise.h"
#include "src/browser/api/web_page.h"
#include "src/browser/browser_process_object.h"

namespace test_controls {
namespace {

content::RenderFrameHost* MainFrameOf(int32_t page_id) {
  api::WebPage* page = api::WebPage::FromId(page_id);
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  return contents ? contents->GetPrimaryMainFrame() : nullptr;
}

bool UseSpellingDictionary(const std::string& path) {
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  if (!process_object) return false;
  process_object->spell_check_hosts()->UseDictionaryForTesting(base::FilePath(path));
  return true;
}

// requestPageTextCheck(pageId, routingId, texts): whether the renderer found the frame (0: the page's main
// frame), once it has handled the requests and run what they posted.
v8::Local<v8::Promise> RequestPageTextCheck(v8::Isolate* isolate, int32_t page_id, int32_t routing_id,
                                            std::vector<std::u16string> texts) {
  binding::Promise<bool> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  content::RenderFrameHost* frame = MainFrameOf(page_id);
  if (!frame || !frame->IsRenderFrameLive()) {
    promise.Resolve(false);
    return handle;
  }
  content::CallInputTestControl(
      frame->GetProcess(),
      base::BindOnce([](binding::Promise<bool> promise, bool found) { promise.Resolve(found); }, std::move(promise)),
      &content::InputTestControl::RequestTextCheck, routing_id ? routing_id : frame->GetRoutingID(), std::move(texts));
  return handle;
}

}  // namespace

void AddSpellingControls(binding::ModuleExports& members) {
  members.SetMethod("useSpellingDictionary", &UseSpellingDictionary)
      .SetMethod("requestPageTextCheck", &RequestPageTextCheck);
}

}  // namespace test_controls
