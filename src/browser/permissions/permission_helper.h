#pragma once

// The permission questions the runtime raises for one page: notifications, full screen, the two input locks,
// opening an external URL, the capture devices and serial ports. Each ends in the permission manager of the
// page's profile (permission_manager.h), found anew each time, with the engine's permission type and the
// details the application's handler sees; the answer comes later, from a task on the calling sequence, and
// never after the helper (its page) has gone. It is user data of the engine page, made on first use.
//
//   browser::PermissionHelper::GetOrCreate(contents)->RequestPermissionType42(frame, std::move(answer));
//
// Test builds may refuse a kind of request in front of the manager (SetRefusedForTesting).
//
// UI thread only.

#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/values/values.h"
#include "engine/content/common/media_stream_request.h"
#include "engine/content/common/permission_type.h"
#include "engine/net/origin.h"
#include "engine/net/url.h"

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

  // Notifications for a frame's document (type 3).
  void RequestPermissionType3(content::RenderFrameHost* frame, Answer answer);
  // Full screen for a frame's document (type 42).
  void RequestPermissionType42(content::RenderFrameHost* frame, Answer answer);
  // The pointer lock (with the request's two flags) and the keyboard lock (with its one), for the page's main
  // frame: the types the handler knows as "pointerLock" and "keyboardLock".
  void RequestPermissionWithTwoFlags(bool user_gesture, bool last_unlocked_by_target, Answer answer);
  void RequestPermissionWithOneFlag(bool esc_key_locked, Answer answer);
  // Opening `url` outside the runtime for a frame's document (type 43, details {targetUrl}).
  void AskOpenExternal(content::RenderFrameHost* frame, Answer answer, bool user_gesture, const net::Url& url);
  // The devices of the kinds asked (type 8, details {captureKinds, sourceUrl}), the defaults of the
  // process's capture lists: none and refused when not granted, none and no-device when a kind has none.
  void RequestMediaAccessPermission(const content::MediaStreamRequest& request,
                                    content::MediaResponseCallback callback);
  // The check handler's answer for a capture kind (type 8 for audio, else 9; details {sourceUrl}).
  bool CheckMediaAccessPermission(const net::Origin& security_origin, content::MediaStreamType type) const;
  bool IsSerialAccessAllowed(const net::Origin& embedding_origin) const;

  // Test builds: refuses (or leaves to the manager again) every later request of `type`, in every page. Audio
  // and video capture stand for media requests of their kind.
  static void SetRefusedForTesting(content::PermissionType type, bool refused);

 private:
  explicit PermissionHelper(content::WebContents* contents);

  // Asks the manager for `type` for `frame`, unless a test refuses that type, and runs `answer` from a task
  // with whether it was granted.
  void ForwardRequest(content::RenderFrameHost* frame, content::PermissionType type, Answer answer,
                      base::Value::Dict details, bool user_gesture = false);
  // The same without the test's refusal.
  void AskManager(content::RenderFrameHost* frame, content::PermissionType type, Answer answer,
                  base::Value::Dict details, bool user_gesture = false);
  void OnMediaAnswer(content::MediaStreamRequest request, content::MediaResponseCallback callback, bool granted);

  content::WebContents* const contents_;
  base::WeakPtrFactory<PermissionHelper> weak_factory_{this};
};

}  // namespace browser
