#pragma once

// The permission answers of one page: full screen, the two input locks and the media devices. It is user data
// of the engine page, made on first use. Every request is granted, unless a test build's controls refuse its
// kind; the answer comes later, from a task on the calling sequence, and never after the helper (its page)
// has gone.
//
//   browser::PermissionHelper::GetOrCreate(contents)->RequestPermissionType42(frame, std::move(answer));
//
// UI thread only.

#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/common/media_stream_request.h"
#include "engine/content/common/permission_type.h"
#include "engine/net/origin.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace browser {

class PermissionHelper : public base::SupportsUserData::Data {
 public:
  using Answer = base::OnceCallback<void(bool granted)>;

  static PermissionHelper* GetOrCreate(content::WebContents* contents);
  PermissionHelper(const PermissionHelper&) = delete;
  PermissionHelper& operator=(const PermissionHelper&) = delete;
  ~PermissionHelper() override;

  // Full screen for a frame's document (the engine's permission type 42).
  void RequestPermissionType42(content::RenderFrameHost* frame, Answer answer);
  // The pointer lock (with the request's two flags) and the keyboard lock (with its one).
  void RequestPermissionWithTwoFlags(bool user_gesture, bool last_unlocked_by_target, Answer answer);
  void RequestPermissionWithOneFlag(bool esc_key_locked, Answer answer);
  // The devices of the kinds asked, or none when refused.
  void RequestMediaAccessPermission(const content::MediaStreamRequest& request,
                                    content::MediaResponseCallback callback);
  bool CheckMediaAccessPermission(const net::Origin& security_origin, content::MediaStreamType type) const;

  // Test builds: refuses (or grants again) every later request of `type`, in every page. Audio and video
  // capture stand for media requests of their kind.
  static void SetRefusedForTesting(content::PermissionType type, bool refused);

 private:
  PermissionHelper() = default;
  // Runs `answer` from a task with whether `type` is granted.
  void PostAnswer(content::PermissionType type, Answer answer);

  base::WeakPtrFactory<PermissionHelper> weak_factory_{this};
};

}  // namespace browser
