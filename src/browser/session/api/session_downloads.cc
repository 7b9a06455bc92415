// The session's download event.

#include "engine/content/browser/download/download_item.h"
#include "src/binding/event_emission.h"
#include "src/browser/download/api/download_item.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/session/api/session.h"

namespace api {
namespace {

constexpr char kDownloadRequestedEvent[] = "download-requested";

}  // namespace

void Session::OnDownloadCreated(content::DownloadManager* manager, content::DownloadItem* item) {
  // Save-page downloads raise no event and simply go on.
  if (item->IsSavePackageDownload()) return;
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper;
  v8::Local<v8::Context> context;
  // With no script wrapper there is nobody to ask, so the download is left to go ahead.
  if (!GetWrapper(isolate_).ToLocal(&wrapper) || !wrapper->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  gin::Handle<DownloadItem> script_item = DownloadItem::WrapEngineItem(isolate_, item);
  if (script_item.IsEmpty()) return;
  // A download recreated from saved data keeps its place: no dialog asks again.
  if (item->GetState() == content::DownloadItem::INTERRUPTED) script_item->AssignTargetPath(item->GetTargetFilePath());
  // Listeners get null for the page when the download has no web contents or no page wrapper could
  // be made.
  v8::Local<v8::Value> page = v8::Null(isolate_);
  if (content::WebContents* contents = item->GetWebContents()) {
    auto [page_wrapper, web_page] = WebPage::FromOrCreate(isolate_, contents);
    if (!page_wrapper.IsEmpty()) page = page_wrapper;
  }
  // The id is copied before the event because a listener can remove the download and leave `item`
  // dangling. Afterwards the item is reached only by looking the id up in the manager.
  const uint32_t id = item->GetId();
  // A false answer leaves the download running; a true one goes on to cancel and remove it.
  if (!binding::EmitPreventableEvent(isolate_, this, kDownloadRequestedEvent, script_item.ToV8(), page)) return;
  // A listener may have removed it already.
  if (content::DownloadItem* still = manager->GetDownload(id)) {
    still->Cancel(/*user_cancel=*/true);
    still->Remove();
  }
}

void Session::ManagerGoingDown(content::DownloadManager* manager) {
  manager->RemoveObserver(this);
  download_manager_ = nullptr;
}

}  // namespace api
