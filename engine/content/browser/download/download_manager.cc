/*
 * Takes a download from request to owned item in stages. DownloadUrl parks a PendingStart whose
 * transfer runs up to the response head; once an id arrives, its info and job move into a
 * DownloadItem, which Announce shows to the observers before a target is asked for. Recreated
 * downloads and page saves join at the id step, without a job. Ids, targets and observers can each
 * change the lists in between, so later steps look their start or item up again instead of relying
 * on an old pointer.
 */
#include "engine/content/browser/download/download_manager.h"

#include <algorithm>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/download/download_job.h"
#include "engine/content/browser/download/download_manager_delegate.h"
#include "engine/net/shared_url_loader_factory.h"

namespace content {
namespace {

// Its address is the user-data key; the value is not read.
const int kDownloadManagerKey = 0;

}  // namespace

// A download of a URL before its item exists: the transfer runs until the response starts, then waits for the
// item's id.
class DownloadManager::PendingStart : public DownloadJob::Client {
 public:
  PendingStart(DownloadManager* manager, const DownloadUrlParameters& parameters) : manager_(manager) {
    // The requested URL comes first and each redirect is appended: a request for A redirected to B
    // gives [A, B].
    info_.url_chain.push_back(parameters.url());
    info_.suggested_name = parameters.suggested_name();
    info_.has_user_gesture = parameters.has_user_gesture();
    info_.render_process_id = parameters.render_process_id();
    info_.render_frame_routing_id = parameters.render_frame_routing_id();
    info_.traffic_annotation_id = parameters.traffic_annotation_id();
    info_.request_headers = parameters.request_headers();
  }

  // Separate from the constructor because the job starts at once: the manager lists the start
  // first.
  void Start(net::UrlLoaderFactory* factory) {
    net::ResourceRequest request;
    request.url = info_.url_chain.front();
    for (const auto& [name, value] : info_.request_headers) request.headers.SetHeader(name, value);
    job_ = std::make_unique<DownloadJob>(factory, request, this);
  }

  DownloadItem::CreateInfo& info() { return info_; }
  // Leaves job_ null, so destroying the start afterwards does not close the transfer.
  std::unique_ptr<DownloadJob> TakeJob() { return std::move(job_); }

  // DownloadJob::Client:
  void OnJobRedirect(const net::Url& url) override { info_.url_chain.push_back(url); }
  // The head is copied before the manager is told, because that call may destroy this object: at
  // once for a status of 400 or more, or when the id is given within the call. Nothing may follow
  // it.
  void OnJobResponse(const net::UrlResponseHead& head) override {
    info_.mime_type = head.mime_type;
    info_.original_mime_type = head.mime_type;
    if (head.headers) {
      info_.content_disposition = head.headers->GetNormalizedHeader("Content-Disposition").value_or("");
      info_.etag = head.headers->GetNormalizedHeader("ETag").value_or("");
      info_.last_modified = head.headers->GetNormalizedHeader("Last-Modified").value_or("");
      status_ = head.headers->response_code();
    }
    // An unknown length becomes 0, the item's mark for an unknown total: -1 gives 0, 5000 stays
    // 5000.
    info_.total_bytes = head.content_length > 0 ? head.content_length : 0;
    manager_->OnResponseStarted(this);
  }
  void OnJobData(std::string) override { NOTREACHED() << "a download reads its body once it has its item"; }
  // Until someone reads, the job reports only errors, so this is a failure before the head or
  // during the wait for an id. The call destroys this object.
  void OnJobComplete(int) override { manager_->OnStartFailed(this); }

  int status() const { return status_; }

 private:
  DownloadManager* const manager_;
  DownloadItem::CreateInfo info_;
  std::unique_ptr<DownloadJob> job_;
  // Stands when a response carries no headers, so that it passes the manager's status check.
  int status_ = 200;
};

// static
DownloadManager* DownloadManager::GetForBrowserContext(BrowserContext* context) {
  auto* manager = static_cast<DownloadManager*>(context->GetUserData(&kDownloadManagerKey));
  if (!manager) {
    auto created = std::make_unique<DownloadManager>(context);
    manager = created.get();
    context->SetUserData(&kDownloadManagerKey, std::move(created));
  }
  return manager;
}

DownloadManager::DownloadManager(BrowserContext* context) : context_(context) {}

// Weak pointers go first, so late ids and targets are dropped. The items are destroyed here, while
// the members they may reach through their manager pointer still exist.
DownloadManager::~DownloadManager() {
  weak_factory_.InvalidateWeakPtrs();
  pending_starts_.clear();
  // Newest first, each telling its observers.
  while (!items_.empty()) items_.pop_back();
}

// delegate_asked_ tells "no delegate" from "not asked yet": a null answer is remembered and the
// context is not asked again.
DownloadManagerDelegate* DownloadManager::GetDelegate() {
  if (!delegate_asked_ && !shut_down_) {
    delegate_asked_ = true;
    delegate_ = context_->GetDownloadManagerDelegate();
  }
  return delegate_;
}

void DownloadManager::SetDelegate(DownloadManagerDelegate* delegate) {
  delegate_asked_ = true;
  delegate_ = delegate;
}

scoped_refptr<net::SharedUrlLoaderFactory> DownloadManager::GetUrlLoaderFactory() {
  return context_->GetUrlLoaderFactory();
}

void DownloadManager::DownloadUrl(std::unique_ptr<DownloadUrlParameters> parameters) {
  if (shut_down_) return;
  scoped_refptr<net::SharedUrlLoaderFactory> factory = GetUrlLoaderFactory();
  // Copies what it needs before the parameters move to requests_, where a request is recorded even
  // if there is no factory to load it.
  auto start = std::make_unique<PendingStart>(this, *parameters);
  requests_.push_back(std::move(parameters));
  if (!factory) return;
  PendingStart* raw = start.get();
  // Listed before it starts, since failures and ids find a start by searching this list.
  pending_starts_.push_back(std::move(start));
  raw->Start(factory.get());
}

void DownloadManager::OnStartFailed(PendingStart* start) {
  // A load that fails before its response makes no item.
  std::erase_if(pending_starts_, [start](const auto& pending) { return pending.get() == start; });
}

void DownloadManager::OnResponseStarted(PendingStart* start) {
  // A 404 ends here without an item; a 206 goes on.
  if (start->status() >= 400) {
    OnStartFailed(start);
    return;
  }
  // The delegate may answer later, when the start is gone; OnIdForStart only compares this pointer
  // until it finds it in the list.
  NextId(base::BindOnce(&DownloadManager::OnIdForStart, weak_factory_.GetWeakPtr(), start));
}

void DownloadManager::OnIdForStart(PendingStart* start, uint32_t id) {
  auto found = std::find_if(pending_starts_.begin(), pending_starts_.end(),
                            [start](const auto& pending) { return pending.get() == start; });
  if (found == pending_starts_.end() || shut_down_) return;
  std::unique_ptr<PendingStart> owned = std::move(*found);
  pending_starts_.erase(found);
  DownloadItem* item = AddItem(std::make_unique<DownloadItem>(this, id, std::move(owned->info()), owned->TakeJob()));
  Announce(item, /*determine_target=*/true);
}

// Without a delegate the manager counts from 1 itself and runs the callback before returning.
void DownloadManager::NextId(base::OnceCallback<void(uint32_t)> callback) {
  if (DownloadManagerDelegate* delegate = GetDelegate()) {
    delegate->GetNextId(std::move(callback));
    return;
  }
  std::move(callback).Run(own_next_id_++);
}

DownloadItem* DownloadManager::CreateDownloadItem(DownloadItem::CreateInfo info) {
  if (shut_down_) return nullptr;
  uint32_t id = kInvalidDownloadId;
  // The callback writes to a local variable, so the id must arrive before this function returns;
  // the CHECK ends the process otherwise.
  NextId(base::BindOnce([](uint32_t* out, uint32_t given) { *out = given; }, &id));
  CHECK(id != kInvalidDownloadId) << "a recreated download needs its id at once";
  if (info.intermediate_path.empty()) info.intermediate_path = DownloadItem::IntermediatePathFor(info.target_path);
  DownloadItem* item = AddItem(std::make_unique<DownloadItem>(this, id, std::move(info), nullptr));
  base::WeakPtr<DownloadManager> alive = weak_factory_.GetWeakPtr();
  // Read before announcing, as an observer may remove the item and leave the pointer dangling; the
  // lookup then returns null.
  const uint32_t item_id = item->GetId();
  Announce(item, /*determine_target=*/false);
  return alive ? GetDownload(item_id) : nullptr;
}

// The item starts in progress with no job and its target set, so the delegate chooses only the id.
DownloadItem* DownloadManager::CreateSavePackageItem(const net::Url& url, const base::FilePath& target,
                                                     int render_process_id, int render_frame_routing_id) {
  if (shut_down_) return nullptr;
  uint32_t id = kInvalidDownloadId;
  NextId(base::BindOnce([](uint32_t* out, uint32_t given) { *out = given; }, &id));
  CHECK(id != kInvalidDownloadId) << "a page save needs its id at once";
  DownloadItem::CreateInfo info;
  info.url_chain.push_back(url);
  info.target_path = target;
  info.mime_type = "text/html";
  info.is_save_package = true;
  info.render_process_id = render_process_id;
  info.render_frame_routing_id = render_frame_routing_id;
  DownloadItem* item = AddItem(std::make_unique<DownloadItem>(this, id, std::move(info), nullptr));
  const uint32_t item_id = item->GetId();
  Announce(item, /*determine_target=*/false);
  return GetDownload(item_id);
}

// Appending keeps items_ oldest first. The returned pointer survives growth of the vector, which
// holds owning pointers, but not the item's removal.
DownloadItem* DownloadManager::AddItem(std::unique_ptr<DownloadItem> item) {
  items_.push_back(std::move(item));
  return items_.back().get();
}

void DownloadManager::Announce(DownloadItem* item, bool determine_target) {
  const uint32_t id = item->GetId();
  for (Observer& observer : observers_) {
    observer.OnDownloadCreated(this, item);
    // An observer may have removed it.
    if (GetDownload(id) != item) return;
  }
  // An observer may have cancelled the item, and a recreated one may have ended long ago; neither
  // needs a target.
  if (!determine_target || item->GetState() != DownloadItem::IN_PROGRESS) return;
  // Bound to the id, not the item, so that an answer arriving after removal or shutdown is
  // dropped.
  DownloadTargetCallback callback = base::BindOnce(
      [](base::WeakPtr<DownloadManager> manager, uint32_t id, DownloadItem::TargetInfo target) {
        if (!manager || manager->shut_down_) return;
        if (DownloadItem* found = manager->GetDownload(id)) found->OnTargetDetermined(std::move(target));
      },
      weak_factory_.GetWeakPtr(), id);
  // A forced path answers through the same callback, without asking the delegate.
  if (!item->GetForcedFilePath().empty()) {
    DownloadItem::TargetInfo target;
    target.target_path = item->GetForcedFilePath();
    std::move(callback).Run(std::move(target));
    return;
  }
  DownloadManagerDelegate* delegate = GetDelegate();
  // True means the delegate answers by itself, now or later. After false it may still have taken
  // the callback, hence the check before running it with an empty target.
  if (delegate && delegate->DetermineDownloadTarget(item, &callback)) return;
  // Nobody decides: nowhere to go.
  if (callback) std::move(callback).Run(DownloadItem::TargetInfo());
}

DownloadItem* DownloadManager::GetDownload(uint32_t id) const {
  for (const auto& item : items_) {
    if (item->GetId() == id) return item.get();
  }
  return nullptr;
}

std::vector<DownloadItem*> DownloadManager::GetAllDownloads() const {
  std::vector<DownloadItem*> all;
  for (const auto& item : items_) all.push_back(item.get());
  return all;
}

// The item leaves the list before it is destroyed, so observers of its destruction no longer find
// it by id and may change the list themselves. An item not listed is ignored.
void DownloadManager::RemoveItem(DownloadItem* item) {
  auto found = std::find_if(items_.begin(), items_.end(), [item](const auto& owned) { return owned.get() == item; });
  if (found == items_.end()) return;
  std::unique_ptr<DownloadItem> owned = std::move(*found);
  items_.erase(found);
  owned.reset();  // its observers hear it
}

void DownloadManager::Shutdown() {
  if (shut_down_) return;
  // Dropping the starts closes their transfers, so no pending response can still become an item.
  pending_starts_.clear();
  for (DownloadItem* item : GetAllDownloads()) item->InterruptForShutdown();
  for (Observer& observer : observers_) observer.ManagerGoingDown(this);
  shut_down_ = true;
  // Reads the field, not GetDelegate, so that no delegate is fetched just to be shut down. It is
  // cleared first: calls back into the manager from its Shutdown get no delegate.
  if (DownloadManagerDelegate* delegate = delegate_) {
    delegate_ = nullptr;
    delegate->Shutdown();
  }
  delegate_asked_ = true;
}

}  // namespace content
