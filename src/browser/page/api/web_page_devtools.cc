// The developer tools of a page for scripts: opening, closing and querying the front end its host shows, its
// title, inspecting an element of the page and attaching the front end to workers. A remote page has no host:
// every member does nothing there (the queries answer false or the empty text). Opening, inspecting and
// attaching also need the page's developer tools to be enabled.

#include <string>
#include <utility>
#include <vector>

#include "engine/base/strings/utf_string_conversions.h"
#include "src/binding/dictionary.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_devtools_names.h"
#include "src/browser/page/api/web_page_member_names.h"
#include "src/browser/window/platform_window_link.h"

namespace api {

namespace {

// The first agent of `type` (and of `id`, unless empty), in the engine's order.
scoped_refptr<content::DevToolsAgentHost> FindAgent(const std::string& type, const std::string& id) {
  for (scoped_refptr<content::DevToolsAgentHost>& agent : content::DevToolsAgentHost::GetOrCreateAll()) {
    if (agent->GetType() == type && (id.empty() || agent->GetId() == id)) return agent;
  }
  return nullptr;
}

}  // namespace

void WebPage::OpenDevTools(binding::CallArguments* args) {
  if (!devtools_host_ || !devtools_enabled_) return;
  // A front end docks into its page's window: background pages, embedded web views and pages without a window
  // cannot dock it.
  std::string mode;
  if (type_ == PageType::kBackgroundPage || type_ == PageType::kWebView || !owner_window()) {
    mode = browser::kUndockedState;
  }
  bool activate = true;
  std::string title;
  if (args && args->Length() == 1 && args->Argument(0)->IsObject()) {
    binding::Dictionary options(args->isolate(), args->Argument(0).As<v8::Object>());
    options.Get(page_devtools::kModeOption, &mode);
    options.Get(page_devtools::kActivateOption, &activate);
    options.Get(kHistoryEntryTitleKey, &title);
  }
  devtools_host_->SetDockState(mode);
  devtools_host_->SetDevToolsTitle(base::UTF8ToUTF16(title));
  devtools_host_->ShowDevTools(activate);
}

void WebPage::CloseDevTools() {
  if (devtools_host_) devtools_host_->CloseDevTools();
}

bool WebPage::IsDevToolsOpened() { return devtools_host_ && devtools_host_->IsDevToolsViewShowing(); }

bool WebPage::IsDevToolsFocused() { return devtools_host_ && devtools_host_->IsDevToolsViewFocused(); }

void WebPage::ToggleDevTools() {
  if (!devtools_host_) return;
  if (devtools_host_->IsDevToolsViewShowing()) return devtools_host_->CloseDevTools();
  OpenDevTools(nullptr);
}

std::u16string WebPage::GetDevToolsTitle() { return devtools_host_ ? devtools_host_->GetDevToolsTitle() : u""; }

void WebPage::SetDevToolsTitle(const std::u16string& title) {
  if (devtools_host_) devtools_host_->SetDevToolsTitle(title);
}

void WebPage::InspectElement(int32_t x, int32_t y) {
  if (!devtools_host_ || !devtools_enabled_) return;
  if (!devtools_host_->GetDevToolsWebContents()) OpenDevTools(nullptr);
  devtools_host_->InspectElement(x, y);
}

void WebPage::InspectWorker(const std::string& type, const std::string& id) {
  if (!devtools_host_ || !devtools_enabled_) return;
  scoped_refptr<content::DevToolsAgentHost> agent = FindAgent(type, id);
  if (!agent) return;
  OpenDevTools(nullptr);
  devtools_host_->AttachToAgentHost(std::move(agent));
}

void WebPage::InspectSharedWorkerById(const std::string& id) {
  if (!id.empty()) InspectWorker(content::DevToolsAgentHost::kTypeSharedWorker, id);
}

void WebPage::InspectSharedWorker() { InspectWorker(content::DevToolsAgentHost::kTypeSharedWorker, std::string()); }

void WebPage::InspectServiceWorker() { InspectWorker(content::DevToolsAgentHost::kTypeServiceWorker, std::string()); }

v8::Local<v8::Value> WebPage::GetAllSharedWorkers(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> workers = v8::Array::New(isolate);
  if (!devtools_host_ || !devtools_enabled_) return workers;
  uint32_t index = 0;
  for (scoped_refptr<content::DevToolsAgentHost>& agent : content::DevToolsAgentHost::GetOrCreateAll()) {
    if (agent->GetType() != content::DevToolsAgentHost::kTypeSharedWorker) continue;
    binding::Dictionary record = binding::Dictionary::CreateEmpty(isolate);
    record.Set(page_members::kId, agent->GetId());
    record.Set(kHistoryEntryUrlKey, agent->GetURL().spec());
    workers->Set(context, index++, record.GetHandle()).Check();
  }
  return workers;
}

void WebPage::DevToolsOpened() {
  content::WebContents* front_end = devtools_host_ ? devtools_host_->GetDevToolsWebContents() : nullptr;
  if (!front_end) return;
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  {
    binding::Locker locker(isolate_);
    v8::HandleScope handles(isolate_);
    auto [wrapper, page] = FromOrCreate(isolate_, front_end);
    if (!alive) return;
    devtools_page_.Reset(isolate_, wrapper);
  }
  std::vector<base::Value> arguments;
  arguments.emplace_back(id_);
  devtools_host_->CallFrontendFunction(browser::kFrontEndObject, page_devtools::kSetInspectedTabIdFunction,
                                       std::move(arguments));
  // A front end without a window of its own is shown in the inspected page's.
  WebPage* front_end_page = FromEngineContents(front_end);
  if (front_end_page && owner_window() && !browser::PlatformWindowLink::FromWebContents(front_end)) {
    browser::PlatformWindowLink::CreateForWebContents(front_end, owner_window()->GetWeakPtr());
    front_end_page->SetOwnerWindow(owner_window());
  }
  Emit(page_devtools::kDevToolsOpenedEvent);
}

void WebPage::DevToolsClosed() {
  devtools_page_.Reset();
  Emit(page_devtools::kDevToolsClosedEvent);
}

}  // namespace api
