/*
 * Carries a download through its states, with the network side in a job and the disk side in a
 * file object used on a sequenced task runner. A transfer starts once the target is known: the
 * file is opened, the job is told to read, each piece is posted as a write, and completion posts
 * the flush and rename. Replies come back through a separate weak factory, which is invalidated
 * whenever the file is given up, so answers about an old file are dropped. Pausing and
 * interrupting both drop the job, and resuming makes a new request that continues the kept bytes
 * if they can be validated.
 */
#include "engine/content/browser/download/download_item.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/task/thread_pool.h"
#include "engine/base/uuid.h"
#include "engine/content/browser/download/download_file.h"
#include "engine/content/browser/download/download_manager.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents_impl.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/net_errors.h"
#include "engine/net/shared_url_loader_factory.h"

namespace content {
namespace {

// "bytes <first>-<last>/<total or *>": the first byte and the total (-1 when "*"); false when malformed.
bool ParseContentRange(const std::string& value, int64_t* first, int64_t* total) {
  // "bytes 500-999/1000" gives first 500 and total 1000. The last byte's position is skipped over
  // without being checked.
  std::string_view text = base::TrimWhitespaceASCII(value, base::TRIM_ALL);
  if (!base::StartsWith(text, "bytes ", base::CompareCase::INSENSITIVE_ASCII)) return false;
  text.remove_prefix(6);
  const size_t dash = text.find('-');
  const size_t slash = text.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash || dash == 0) return false;
  int64_t parsed = 0;
  for (char c : text.substr(0, dash)) {
    if (!base::IsAsciiDigit(c)) return false;
    parsed = parsed * 10 + (c - '0');
  }
  *first = parsed;
  const std::string_view total_text = text.substr(slash + 1);
  if (total_text == "*") {
    *total = -1;
    return true;
  }
  parsed = 0;
  if (total_text.empty()) return false;
  for (char c : total_text) {
    if (!base::IsAsciiDigit(c)) return false;
    parsed = parsed * 10 + (c - '0');
  }
  *total = parsed;
  return true;
}

// HTTP does not allow a weak tag to validate a byte range, because it does not promise identical
// bytes.
bool IsWeakEntityTag(const std::string& etag) { return base::StartsWith(etag, "W/"); }

std::string HeaderOf(const net::UrlResponseHead& head, std::string_view name) {
  // Missing headers and a missing field both read as an empty string.
  if (!head.headers) return {};
  return head.headers->GetNormalizedHeader(name).value_or(std::string());
}

}  // namespace

DownloadItem::CreateInfo::CreateInfo() = default;
DownloadItem::CreateInfo::CreateInfo(const CreateInfo&) = default;
DownloadItem::CreateInfo& DownloadItem::CreateInfo::operator=(const CreateInfo&) = default;
DownloadItem::CreateInfo::~CreateInfo() = default;

// static
base::FilePath DownloadItem::IntermediatePathFor(const base::FilePath& target) {
  // Without this an empty target would become a file named by the suffix alone.
  if (target.empty()) return target;
  return base::FilePath(target.value() + kIntermediateSuffix);
}

DownloadItem::DownloadItem(DownloadManager* manager, uint32_t id, CreateInfo info, std::unique_ptr<DownloadJob> job)
    : manager_(manager),
      id_(id),
      info_(std::move(info)),
      job_(std::move(job)),
      file_runner_(base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})) {
  // Only blanks are filled in, so an identifier or start time that was passed in survives.
  if (info_.guid.empty()) info_.guid = base::Uuid::GenerateRandomV4().AsLowercaseString();
  if (info_.start_time.is_null()) info_.start_time = base::Time::Now();
  // The job was made before the item, so it learns here whom to call.
  if (job_) job_->set_client(static_cast<DownloadJob::Client*>(this));
  // An item with a job still waits for OnTargetDetermined, while one without a job takes the paths
  // in its info as settled.
  target_determined_ = !job_;
  if (RenderFrameHost* frame = RenderFrameHost::FromID(info_.render_process_id, info_.render_frame_routing_id)) {
    if (auto* contents = static_cast<WebContentsImpl*>(WebContents::FromRenderFrameHost(frame))) {
      // Held weakly, since the page may go before the download does.
      web_contents_ = contents->GetWeakPtr();
    }
  }
}

DownloadItem::~DownloadItem() {
  // The job goes first because it holds a plain pointer to this item as its client.
  job_.reset();
  // An item that goes mid-transfer (the profile's end) keeps its file for a later resume.
  if (file_) ReleaseFile(false);
  for (Observer& observer : observers_) observer.OnDownloadDestroyed(this);
}

const net::Url& DownloadItem::GetUrl() const {
  static const net::Url kEmpty;
  return info_.url_chain.empty() ? kEmpty : info_.url_chain.back();
}

bool DownloadItem::IsDone() const {
  switch (info_.state) {
    case COMPLETE:
    case CANCELLED:
      return true;
    case INTERRUPTED:
      // An interrupted save package counts as done, since CanResume refuses it whatever the
      // reason.
      return !CanResume();
    default:
      return false;
  }
}

bool DownloadItem::CanResume() const {
  if (info_.is_save_package) return false;
  // A paused item keeps the state IN_PROGRESS, so here resuming means ending the pause.
  if (info_.state == IN_PROGRESS) return paused_;
  return info_.state == INTERRUPTED && IsResumableInterruptReason(info_.interrupt_reason);
}

int64_t DownloadItem::CurrentSpeed() const {
  if (info_.state != IN_PROGRESS || paused_ || !job_) return 0;
  const base::TimeDelta elapsed = base::TimeTicks::Now() - transfer_start_;
  if (elapsed <= base::TimeDelta()) return 0;
  // Only bytes of the current transfer count, so those kept from an earlier one do not inflate the
  // speed. 500000 new bytes in 2 seconds give 500000 * 1000000 / 2000000 = 250000 bytes per
  // second.
  return (info_.received_bytes - transfer_start_bytes_) * 1000000 / elapsed.InMicroseconds();
}

int DownloadItem::PercentComplete() const {
  // An unknown total is stored as 0 and gives -1. With a total of 1000, 999 bytes give 99, as the
  // division rounds down.
  if (info_.total_bytes <= 0) return -1;
  return static_cast<int>(info_.received_bytes * 100 / info_.total_bytes);
}

WebContents* DownloadItem::GetWebContents() const { return web_contents_.get(); }

void DownloadItem::Pause() {
  if (info_.state != IN_PROGRESS || paused_ || info_.is_save_package) return;
  paused_ = true;
  // The connection is dropped rather than held open, so Resume has to make a new request.
  job_.reset();
  job_complete_ = false;
  // The partial file is closed but kept, for Resume to measure.
  if (file_) ReleaseFile(false);
  NotifyUpdated();
}

void DownloadItem::Resume(bool) {
  if (!CanResume()) return;
  paused_ = false;
  info_.state = IN_PROGRESS;
  info_.interrupt_reason = DownloadInterruptReason::kNone;
  // The item is running again, so the end time of an earlier interruption no longer holds.
  info_.end_time = base::Time();
  NotifyUpdated();
  if (!target_determined_) return;  // the target decision starts the writing
  // The file sequence knows what the file holds; it answers after the last write of the earlier transfer.
  file_runner_->PostTaskAndReplyWithResult(
      base::BindOnce(&DownloadFile::SizeOf, info_.intermediate_path),
      base::BindOnce(&DownloadItem::OnResumeFileSize, file_weak_factory_.GetWeakPtr()));
}

void DownloadItem::OnResumeFileSize(int64_t size) {
  // The answer may be stale: the item may have been paused again or cancelled meanwhile, or an
  // earlier answer may already have started a job.
  if (info_.state != IN_PROGRESS || paused_ || job_) return;
  // Continuing needs a strong entity tag or, when there is no tag at all, a modification date. A
  // weak tag rules it out even if there is a date.
  const bool validated = !info_.etag.empty() ? !IsWeakEntityTag(info_.etag) : !info_.last_modified.empty();
  // The file must hold exactly the bytes counted: 4096 on disk with 4096 received continues at
  // 4096. A missing file (-1) or any difference starts over.
  if (size > 0 && size == info_.received_bytes && validated) {
    StartTransfer(size);
  } else {
    StartTransfer(0);
  }
}

void DownloadItem::StartTransfer(int64_t offset) {
  scoped_refptr<net::SharedUrlLoaderFactory> factory = manager_->GetUrlLoaderFactory();
  if (!factory || info_.url_chain.empty()) {
    Interrupt(DownloadInterruptReason::kNetworkFailed);
    return;
  }
  offset_ = offset;
  // The old count goes with the old bytes. With an offset of 0 the file is later opened empty
  // rather than appended to.
  if (offset == 0) info_.received_bytes = 0;
  net::ResourceRequest request;
  // The chain's first URL: its redirects are followed again, each added to the chain anew.
  request.url = info_.url_chain.front();
  info_.url_chain.resize(1);
  for (const auto& [name, value] : info_.request_headers) request.headers.SetHeader(name, value);
  if (offset > 0) {
    // An offset of 4096 asks for "bytes=4096-", everything after the first 4096 bytes.
    request.headers.SetHeader("Range", "bytes=" + std::to_string(offset) + "-");
    // If the resource has changed, the server answers with the whole of it instead of the part,
    // and AcceptResponse then starts from zero.
    request.headers.SetHeader("If-Range", !info_.etag.empty() ? info_.etag : info_.last_modified);
  }
  job_complete_ = false;
  job_ = std::make_unique<DownloadJob>(factory.get(), request, static_cast<DownloadJob::Client*>(this));
}

void DownloadItem::Cancel(bool) {
  // An interrupted item that could still resume is not done, so it can be cancelled and its
  // partial file deleted.
  if (IsDone()) return;
  // Taken out before observers hear of the change, so that it can run at most once.
  base::OnceClosure cancel_save = std::move(save_package_cancel_);
  job_.reset();
  paused_ = false;
  info_.state = CANCELLED;
  info_.interrupt_reason = DownloadInterruptReason::kUserCanceled;
  info_.end_time = base::Time::Now();
  if (file_) {
    // Closing and deleting happen in one task, after the writes already posted.
    ReleaseFile(true);
  } else if (!info_.intermediate_path.empty() && !info_.is_save_package) {
    // With no open file, as after a pause or an interruption, the leftover is deleted by path. A
    // save package's path is left alone.
    file_runner_->PostTask(base::BindOnce(&DownloadFile::Delete, info_.intermediate_path));
  }
  // The save's own end comes after this one and changes nothing.
  base::WeakPtr<DownloadItem> alive = weak_factory_.GetWeakPtr();
  NotifyUpdated();
  // An observer may have removed the item during the update, and then the callback is not run.
  if (alive && cancel_save) std::move(cancel_save).Run();
}

void DownloadItem::Remove() {
  if (info_.state == IN_PROGRESS) Cancel(false);
  manager_->RemoveItem(this);  // destroys this
}

void DownloadItem::InterruptForShutdown() {
  // This reason counts as resumable, so the item gets no end time.
  if (info_.state == IN_PROGRESS) Interrupt(DownloadInterruptReason::kUserShutdown);
}

void DownloadItem::OnTargetDetermined(TargetInfo target) {
  // The first decision holds, and one that arrives after a cancel or an interruption is ignored.
  if (target_determined_ || info_.state != IN_PROGRESS) return;
  target_determined_ = true;
  if (target.target_path.empty()) {
    // An empty path with no reason given is taken as the user's choice not to download.
    const DownloadInterruptReason reason = target.interrupt_reason == DownloadInterruptReason::kNone
                                               ? DownloadInterruptReason::kUserCanceled
                                               : target.interrupt_reason;
    if (reason == DownloadInterruptReason::kUserCanceled) {
      Cancel(true);
    } else {
      Interrupt(reason);
    }
    return;
  }
  info_.target_path = target.target_path;
  // The bytes never go under the final name before they are all there.
  info_.intermediate_path = target.intermediate_path.empty() || target.intermediate_path == target.target_path
                                ? IntermediatePathFor(target.target_path)
                                : target.intermediate_path;
  disposition_ = target.disposition;
  danger_type_ = target.danger_type;
  // The paths are stored now, and Resume starts the transfer since the target is known.
  if (paused_) {
    NotifyUpdated();
    return;
  }
  if (!job_) {
    // Paused and resumed before the target was known: the transfer starts over.
    StartTransfer(0);
    return;
  }
  // The first job has been waiting for this decision and none of its bytes are written yet, so the
  // file starts empty.
  OpenFileAndRead(/*append=*/false);
}

void DownloadItem::OpenFileAndRead(bool append) {
  // Replies still on their way belong to the previous file and must not act on the new one.
  file_weak_factory_.InvalidateWeakPtrs();
  file_ = base::MakeRefCounted<DownloadFile>(info_.intermediate_path);
  // Reading starts only in the reply, so no bytes arrive for a file that failed to open.
  file_runner_->PostTaskAndReplyWithResult(
      base::BindOnce(&DownloadFile::Open, file_, append),
      base::BindOnce(&DownloadItem::OnFileOpened, file_weak_factory_.GetWeakPtr()));
}

void DownloadItem::OnFileOpened(DownloadInterruptReason result) {
  if (result != DownloadInterruptReason::kNone) {
    Interrupt(result);
    return;
  }
  if (!job_) return;
  transfer_start_ = base::TimeTicks::Now();
  // The baseline for CurrentSpeed: after resuming at 4096, counting starts from there.
  transfer_start_bytes_ = info_.received_bytes;
  last_progress_ = transfer_start_;
  NotifyUpdated();  // the writing starts
  job_->StartReading();
}

void DownloadItem::OnJobRedirect(const net::Url& url) { info_.url_chain.push_back(url); }

void DownloadItem::OnJobResponse(const net::UrlResponseHead& head) {
  // On refusal the item has already been interrupted or has started another transfer, so there is
  // nothing to open.
  if (!AcceptResponse(head)) return;
  // The offset is read after AcceptResponse because a full answer sets it back to 0 there.
  OpenFileAndRead(/*append=*/offset_ > 0);
}

bool DownloadItem::AcceptResponse(const net::UrlResponseHead& head) {
  // A response without headers is treated as a success.
  const int status = head.headers ? head.headers->response_code() : 200;
  if (status >= 400) {
    Interrupt(InterruptReasonForHttpStatus(status));
    return false;
  }
  const std::string etag = HeaderOf(head, "ETag");
  const std::string last_modified = HeaderOf(head, "Last-Modified");
  int64_t total = head.content_length;
  if (offset_ > 0) {
    int64_t first = -1;
    int64_t range_total = -1;
    // Appending needs a partial answer that starts exactly at the offset and, if a tag was stored,
    // carries the same one. Otherwise bytes of two versions could end up in one file.
    const bool appends = status == 206 && ParseContentRange(HeaderOf(head, "Content-Range"), &first, &range_total) &&
                         first == offset_ && (info_.etag.empty() || etag == info_.etag);
    if (!appends && status == 206) {
      // Another part of some version: ask for the whole again.
      StartTransfer(0);
      return false;
    }
    if (appends) {
      // At offset 4096, "bytes 4096-9999/10000" gives 10000. With "*" as the total, a content
      // length of 5904 gives 4096 + 5904 = 10000, and without a length the total stays unknown.
      total = range_total >= 0 ? range_total : (head.content_length >= 0 ? offset_ + head.content_length : -1);
    } else {
      // A 200: the whole resource, from its first byte.
      offset_ = 0;
      info_.received_bytes = 0;
    }
  }
  // Both validators are replaced even by empty values, so a later resume relies on what this
  // response sent.
  info_.etag = etag;
  info_.last_modified = last_modified;
  if (!head.mime_type.empty()) info_.mime_type = head.mime_type;
  // An unknown length becomes 0, which turns off the percentage and the length check in
  // OnJobComplete.
  info_.total_bytes = total > 0 ? total : 0;
  return true;
}

void DownloadItem::OnJobData(std::string bytes) {
  // Counted before the write has happened. OnResumeFileSize compares this count with the real file
  // size, so a write that fell short leads to a fresh start.
  info_.received_bytes += static_cast<int64_t>(bytes.size());
  file_runner_->PostTaskAndReplyWithResult(
      base::BindOnce(&DownloadFile::Write, file_, std::move(bytes)),
      base::BindOnce(&DownloadItem::OnFileWritten, file_weak_factory_.GetWeakPtr()));
  MaybeNotifyProgress();
}

void DownloadItem::OnFileWritten(DownloadInterruptReason result) {
  // The state check keeps a failure from overwriting the outcome of an item that has already
  // ended.
  if (result != DownloadInterruptReason::kNone && info_.state == IN_PROGRESS) Interrupt(result);
}

void DownloadItem::OnJobComplete(int net_error) {
  job_.reset();
  // Only a known total can be checked: 900 bytes of 1000 become a length mismatch, which is
  // resumable, although the load itself reported success.
  if (net_error == net::OK && info_.total_bytes > 0 && info_.received_bytes != info_.total_bytes) {
    net_error = net::ERR_CONTENT_LENGTH_MISMATCH;
  }
  if (net_error != net::OK) {
    Interrupt(InterruptReasonForNetError(net_error));
    return;
  }
  if (!file_) return;
  // OnFileFinished accepts its reply only while this is set.
  job_complete_ = true;
  // The last write was posted before this: the file sequence flushes and renames after it.
  file_runner_->PostTaskAndReplyWithResult(
      base::BindOnce(&DownloadFile::Finish, file_, info_.target_path),
      base::BindOnce(&DownloadItem::OnFileFinished, file_weak_factory_.GetWeakPtr()));
}

void DownloadItem::OnFileFinished(DownloadInterruptReason result) {
  if (info_.state != IN_PROGRESS || !job_complete_) return;
  // Finish has closed the file already, and clearing the reference first keeps Interrupt from
  // posting another close.
  file_ = nullptr;
  if (result != DownloadInterruptReason::kNone) {
    Interrupt(result);
    return;
  }
  info_.state = COMPLETE;
  // The length was unknown until now, so the final count becomes the total.
  if (info_.total_bytes == 0) info_.total_bytes = info_.received_bytes;
  info_.end_time = base::Time::Now();
  NotifyUpdated();
}

void DownloadItem::Interrupt(DownloadInterruptReason reason) {
  job_.reset();
  job_complete_ = false;
  // An interrupted item is resumed because of its reason, not because it was paused.
  paused_ = false;
  // The partial file is kept here, for file errors as well as network ones.
  if (file_) ReleaseFile(false);
  info_.state = INTERRUPTED;
  info_.interrupt_reason = reason;
  // An interruption that can be resumed is not the end, so its end time stays unset.
  if (!IsResumableInterruptReason(reason)) info_.end_time = base::Time::Now();
  NotifyUpdated();
}

void DownloadItem::ReleaseFile(bool delete_file) {
  // Replies to writes still in the queue are dropped, though the writes themselves run.
  file_weak_factory_.InvalidateWeakPtrs();
  // The task holds the last reference: the file closes on its sequence, after the writes before it.
  file_runner_->PostTask(base::BindOnce(&DownloadFile::Close, std::move(file_), delete_file));
}

void DownloadItem::CompleteSavePackage(bool succeeded, int64_t bytes) {
  // A save that ends after Cancel finds another state and changes nothing.
  if (info_.state != IN_PROGRESS) return;
  // The save is over, so a later cancel has nothing left to stop.
  save_package_cancel_.Reset();
  // Both counts take the final size, so a save of more than 0 bytes shows 100 percent.
  info_.received_bytes = bytes;
  info_.total_bytes = bytes;
  if (!succeeded) {
    Interrupt(DownloadInterruptReason::kFileFailed);
    return;
  }
  info_.state = COMPLETE;
  info_.end_time = base::Time::Now();
  NotifyUpdated();
}

void DownloadItem::MaybeNotifyProgress() {
  const base::TimeTicks now = base::TimeTicks::Now();
  // Limits progress updates to one per interval. Changes of state call NotifyUpdated directly and
  // are not held back.
  if (now - last_progress_ < kProgressInterval) return;
  last_progress_ = now;
  NotifyUpdated();
}

void DownloadItem::NotifyUpdated() {
  for (Observer& observer : observers_) observer.OnDownloadUpdated(this);
}

DownloadInterruptReason InterruptReasonForNetError(int net_error) {
  switch (net_error) {
    case net::OK:
      return DownloadInterruptReason::kNone;
    case net::ERR_TIMED_OUT:
      return DownloadInterruptReason::kNetworkTimeout;
    case net::ERR_CONNECTION_RESET:
    case net::ERR_EMPTY_RESPONSE:
      return DownloadInterruptReason::kNetworkDisconnected;
    case net::ERR_CONNECTION_REFUSED:
    case net::ERR_NAME_NOT_RESOLVED:
      return DownloadInterruptReason::kNetworkServerDown;
    case net::ERR_CONTENT_LENGTH_MISMATCH:
      return DownloadInterruptReason::kServerContentLengthMismatch;
    case net::ERR_INVALID_HTTP_RESPONSE:
      return DownloadInterruptReason::kServerFailed;
    default:
      // An error not listed counts as a general network failure, which can be resumed.
      return DownloadInterruptReason::kNetworkFailed;
  }
}

DownloadInterruptReason InterruptReasonForHttpStatus(int status) {
  switch (status) {
    case 401:
    case 407:
      return DownloadInterruptReason::kServerUnauthorized;
    case 403:
      return DownloadInterruptReason::kServerForbidden;
    case 404:
    case 410:
      return DownloadInterruptReason::kServerBadContent;
    default:
      // Statuses not listed, such as 500, land here. The reasons returned by this function have
      // values from 30 to 39, so even a 404 leaves the item resumable.
      return DownloadInterruptReason::kServerFailed;
  }
}

}  // namespace content
