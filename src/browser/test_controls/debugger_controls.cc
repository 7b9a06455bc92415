#include "src/browser/test_controls/debugger_controls.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/browser/devtools_agent_host.h"
#include "src/binding/converter.h"
#include "src/binding/module_exports.h"
#include "src/browser/page/api/web_page.h"

namespace test_controls {

namespace {

// Sends `message` from the agent of the page `id` to all its clients: a text as its UTF-8 bytes, an array of
// numbers as those bytes. False when the page has no engine page or the message is neither.
bool SendDebuggerAgentMessage(v8::Isolate* isolate, int32_t id, v8::Local<v8::Value> message) {
  api::WebPage* page = api::WebPage::FromId(id);
  if (!page || !page->web_contents()) return false;
  std::string bytes;
  std::vector<int32_t> values;
  if (message->IsString()) {
    binding::ConvertFromScript(isolate, message, &bytes);
  } else if (message->IsArray() && binding::ConvertFromScript(isolate, message, &values)) {
    for (int32_t value : values) bytes.push_back(static_cast<char>(value));
  } else {
    return false;
  }
  content::DevToolsAgentHost::GetOrCreateFor(page->web_contents())->SendToClientsForTesting(bytes);
  return true;
}

}  // namespace

void AddDebuggerControls(binding::ModuleExports& members) {
  members.SetMethod("debuggerAgentMessage", &SendDebuggerAgentMessage);
}

}  // namespace test_controls
