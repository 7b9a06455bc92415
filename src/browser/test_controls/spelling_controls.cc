#include "src/browser/test_controls/spelling_controls.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/test_controls/page_input_calls.h"

namespace test_controls {
namespace {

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
  return CallPageInputControl(isolate, page_id, routing_id, &content::InputTestControl::RequestTextCheck,
                              std::move(texts));
}

}  // namespace

void AddSpellingControls(binding::ModuleExports& members) {
  members.SetMethod("useSpellingDictionary", &UseSpellingDictionary)
      .SetMethod("requestPageTextCheck", &RequestPageTextCheck);
}

}  // namespace test_controls
