#include "src/browser/test_controls/devtools_controls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/browser/child_process_security_policy.h"
#include "engine/content/browser/devtools_agent_host.h"
#include "src/binding/dictionary.h"
#include "src/binding/module_exports.h"
#include "src/binding/value_converter.h"
#include "src/browser/page/api/web_page.h"

namespace test_controls {

namespace {

// A worker's agent of `type` ("shared_worker", "service_worker") for `url`; its id.
std::string AddDevToolsWorker(const std::string& type, const std::string& url) {
  return content::DevToolsAgentHost::CreateWorkerForTesting(type, net::Url(url))->GetId();
}

void RemoveDevToolsWorkers() { content::DevToolsAgentHost::RemoveWorkersForTesting(); }

// A request of the page `id`'s front end, as the front end sends it: (method, [arguments]). False when the page
// has no host or the host does not know the request.
bool SendDevToolsFrontEndRequest(v8::Isolate* isolate, int32_t id, const std::string& method,
                                 v8::Local<v8::Value> arguments) {
  api::WebPage* page = api::WebPage::FromId(id);
  browser::DevToolsHost* host = page ? page->devtools_host() : nullptr;
  base::Value list;
  if (!host || !binding::ConvertFromScript(isolate, arguments, &list) || !list.is_list()) return false;
  return host->HandleFrontEndRequest(method, list.GetList());
}

// Makes the page `front_end_id` the external DevTools page of the page `id` (as a page's member will); false when
// either has no host or is gone.
bool SetExternalDevToolsPage(int32_t id, int32_t front_end_id) {
  api::WebPage* page = api::WebPage::FromId(id);
  api::WebPage* front_end = api::WebPage::FromId(front_end_id);
  if (!page || !page->devtools_host() || !front_end || !front_end->web_contents()) return false;
  page->devtools_host()->SetExternalDevToolsWebContents(front_end->web_contents());
  return true;
}

// The file-system permission bits (read 1, write 2, create 4, copy into 8) of a renderer child in the file system
// named `file_system_name` ("<origin>:Isolated_<id>").
int32_t GetFileSystemPermissions(int32_t child_id, const std::string& file_system_name) {
  const size_t mark = file_system_name.rfind(":Isolated_");
  if (mark == std::string::npos) return 0;
  return content::ChildProcessSecurityPolicy::GetInstance()->FileSystemPermissions(
      child_id, file_system_name.substr(mark + sizeof(":Isolated_") - 1));
}

// A colour the eye dropper of the page `id`'s front end picks; false without an active eye dropper.
bool PickEyeDropperColor(int32_t id, int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  api::WebPage* page = api::WebPage::FromId(id);
  browser::EyeDropper* eye_dropper = page ? page->eye_dropper() : nullptr;
  if (!eye_dropper) return false;
  eye_dropper->PickColor(red, green, blue, alpha);
  return true;
}

// What the front end of the page `id` was told and reported: {sent, reported, dockState, canDock, agentType};
// null for a page without a host.
v8::Local<v8::Value> GetDevToolsRecord(v8::Isolate* isolate, int32_t id) {
  api::WebPage* page = api::WebPage::FromId(id);
  browser::DevToolsHost* host = page ? page->devtools_host() : nullptr;
  if (!host) return v8::Null(isolate);
  binding::Dictionary record = binding::Dictionary::CreateEmpty(isolate);
  record.Set("sent", host->sent_calls());
  record.Set("reported", host->reported_calls());
  record.Set("dockState", host->dock_state());
  record.Set("canDock", host->can_dock());
  record.Set("agentType", host->agent() ? host->agent()->GetType() : std::string());
  return record.GetHandle();
}

}  // namespace

void AddDevToolsControls(binding::ModuleExports& members) {
  members.SetMethod("addDevToolsWorker", &AddDevToolsWorker)
      .SetMethod("removeDevToolsWorkers", &RemoveDevToolsWorkers)
      .SetMethod("devToolsRecord", &GetDevToolsRecord)
      .SetMethod("devToolsFrontEndRequest", &SendDevToolsFrontEndRequest)
      .SetMethod("pickEyeDropperColor", &PickEyeDropperColor)
      .SetMethod("setExternalDevToolsPage", &SetExternalDevToolsPage)
      .SetMethod("fileSystemPermissions", &GetFileSystemPermissions);
}

}  // namespace test_controls
