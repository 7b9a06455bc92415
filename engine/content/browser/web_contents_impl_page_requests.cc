// What a page's documents ask of the engine page beyond loading: full screen, the pointer and keyboard locks
// and cameras and microphones. Each request goes to the delegate, which decides; without a delegate the
// page refuses. Granted devices go into the record the delegate keeps for the page.

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/media_stream_record.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/content/browser/web_contents_impl.h"

namespace content {

// Carries renderer requests to the delegate and brings the answers back in one of two ways. A lock
// request parks its reply in the page, one slot for the pointer and one for the keyboard, until
// the matching GotResponse method sets the lock flag and runs it. Share and media requests hand
// the reply to the delegate, media inside a callback that records the grant first. Full screen has
// no reply and no state here. ReleaseInputLocks empties both slots and clears both flags.
void WebContentsImpl::OnEnterFullscreen(RenderFrameHostImpl* frame) {
  if (delegate_) delegate_->EnterFullscreenModeForTab(frame, FullscreenOptions());
}

void WebContentsImpl::OnExitFullscreen(RenderFrameHostImpl* /*frame*/) { ExitFullscreen(); }

void WebContentsImpl::ExitFullscreen() {
  if (delegate_) delegate_->ExitFullscreenModeForTab(this);
}

// The page keeps no full screen flag of its own, so the delegate is asked each time; without one
// the answer is false.
bool WebContentsImpl::IsFullscreenForVisualProperties() {
  return delegate_ && delegate_->IsFullscreenForTabOrPending(this);
}

void WebContentsImpl::OnRequestPointerLock(RenderFrameHostImpl* /*frame*/, bool user_gesture,
                                           base::OnceCallback<void(int32_t)> reply) {
  if (pending_pointer_lock_reply_) {
    std::move(reply).Run(static_cast<int32_t>(PointerLockResult::kAlreadyPending));
    return;
  }
  if (!delegate_) {
    std::move(reply).Run(static_cast<int32_t>(PointerLockResult::kPermissionDenied));
    return;
  }
  // Stored before the delegate is called, since an answer given from within that call would find
  // an empty slot and be dropped.
  pending_pointer_lock_reply_ = std::move(reply);
  delegate_->RequestPointerLock(this, user_gesture, /*last_unlocked_by_target=*/!pointer_locked_);
}

void WebContentsImpl::GotResponseToPointerLockRequest(PointerLockResult result) {
  // An answer with no request waiting changes nothing, so a late one after ReleaseInputLocks
  // cannot set the lock again.
  if (!pending_pointer_lock_reply_) return;
  pointer_locked_ = result == PointerLockResult::kSuccess;
  std::move(pending_pointer_lock_reply_).Run(static_cast<int32_t>(result));
}

void WebContentsImpl::OnUnlockPointer(RenderFrameHostImpl* /*frame*/) {
  // Only a held lock is reported as lost; a second unlock does nothing.
  if (!pointer_locked_) return;
  pointer_locked_ = false;
  if (delegate_) delegate_->LostPointerLock();
}

void WebContentsImpl::OnRequestKeyboardLock(RenderFrameHostImpl* /*frame*/, bool esc_key_locked,
                                            base::OnceCallback<void(bool)> reply) {
  // Both refusals look the same to the renderer: the reply carries only a bool, with no value for
  // a request already waiting.
  if (pending_keyboard_lock_reply_ || !delegate_) {
    std::move(reply).Run(false);
    return;
  }
  pending_keyboard_lock_reply_ = std::move(reply);
  delegate_->RequestKeyboardLock(this, esc_key_locked);
}

void WebContentsImpl::GotResponseToKeyboardLockRequest(bool allowed) {
  if (!pending_keyboard_lock_reply_) return;
  keyboard_locked_ = allowed;
  std::move(pending_keyboard_lock_reply_).Run(allowed);
}

// Unlike the pointer's unlock, this tells the delegate even when no lock is held. A reply still
// waiting stays in its slot.
void WebContentsImpl::OnCancelKeyboardLock(RenderFrameHostImpl* /*frame*/) {
  keyboard_locked_ = false;
  if (delegate_) delegate_->CancelKeyboardLockRequest(this);
}

void WebContentsImpl::OnRequestShare(RenderFrameHostImpl* /*frame*/, ShareRequest request,
                                     base::OnceCallback<void(bool)> reply) {
  if (!delegate_) return std::move(reply).Run(false);
  delegate_->RequestShare(this, request, std::move(reply));
}

void WebContentsImpl::OnRequestMediaAccess(RenderFrameHostImpl* frame, bool audio, bool video,
                                           base::OnceCallback<void(int32_t, std::vector<std::string>)> reply) {
  if (!delegate_ || (!audio && !video)) {
    std::move(reply).Run(static_cast<int32_t>(MediaStreamRequestResult::kPermissionDenied), {});
    return;
  }
  MediaStreamRequest request;
  // A frame without a process is reported with id 0.
  request.render_process_id = frame->GetProcess() ? frame->GetProcess()->GetID() : 0;
  request.render_frame_id = frame->GetRoutingID();
  request.security_origin = frame->GetLastCommittedOrigin();
  request.audio_type = audio ? MediaStreamType::kDeviceAudioCapture : MediaStreamType::kNoService;
  request.video_type = video ? MediaStreamType::kDeviceVideoCapture : MediaStreamType::kNoService;
  delegate_->RequestMediaAccessPermission(
      this, request,
      base::BindOnce(
          [](base::WeakPtr<WebContentsImpl> page, int render_process_id, int render_frame_id,
             base::OnceCallback<void(int32_t, std::vector<std::string>)> reply, std::vector<MediaStreamDevice> devices,
             MediaStreamRequestResult result) {
            std::vector<std::string> names;
            if (result == MediaStreamRequestResult::kOk) {
              // Names are copied here because the devices themselves are moved into the grant
              // below. Two granted devices give kOk with two names; any other result gives an
              // empty list.
              for (const MediaStreamDevice& device : devices) names.push_back(device.name);
              // The answer may come after the page, or its delegate, went.
              MediaStreamRecord* record =
                  page && page->delegate_ ? page->delegate_->GetMediaStreamRecord(page.get()) : nullptr;
              if (record) record->AddGrant({render_process_id, render_frame_id, std::move(devices)});
            }
            // Runs even when the page is gone; only the record of the grant depends on it.
            std::move(reply).Run(static_cast<int32_t>(result), std::move(names));
          },
          GetWeakPtr(), request.render_process_id, request.render_frame_id, std::move(reply)));
}

void WebContentsImpl::ReleaseInputLocks() {
  pointer_locked_ = false;
  keyboard_locked_ = false;
  // Reset drops the waiting replies without running them.
  pending_pointer_lock_reply_.Reset();
  pending_keyboard_lock_reply_.Reset();
}

}  // namespace content
