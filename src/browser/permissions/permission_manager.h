#pragma once

// A browsing profile's permission decisions, the engine's permission delegate of the profile: the handlers the
// application installs on the profile's session answer the requests and checks of its pages, the device
// grants, the protected USB classes and Bluetooth pairing. A slot holds one handler or none; installing
// replaces the handler before.
//
// Without a request or check handler only the application's own content gets what it asks: documents of
// "file" and of the schemes the profile serves are granted and allowed, every other origin (data: documents
// too) refused. A barred frame (RenderFrameHost::IsBarred) is refused without asking anyone. A request that
// reaches the handler waits in the pending table until each of its types is answered once, or until the
// handler is cleared, which answers it with what it has (unanswered types refused).
//
// The profile makes its manager on first use (SessionContext::GetPermissionManager) and owns it.
//
//   manager->SetRequestHandler(base::BindRepeating(&AskTheUser));
//   manager->AskWithDetails(content::PermissionType::kNotifications, frame, url, /*user_gesture=*/false,
//                           base::Value::Dict(), base::BindOnce(&OnAnswer));    // once, granted or denied
//
// UI thread only.

#include <cstdint>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/permission_controller_delegate.h"
#include "engine/content/common/permission_type.h"
#include "engine/net/url.h"
#include "src/browser/permissions/pending_request_table.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace browser {

class SessionContext;

class PermissionManager : public content::PermissionControllerDelegate {
 public:
  using StatusCallback = base::OnceCallback<void(content::PermissionStatus status)>;
  // The page may be null (a request of no page). The reply runs once.
  using RequestHandler = base::RepeatingCallback<void(content::WebContents* page, content::PermissionType permission,
                                                      StatusCallback reply, const base::Value& details)>;
  using CheckHandler = base::RepeatingCallback<bool(content::WebContents* page, content::PermissionType permission,
                                                    const net::Url& requesting_origin, const base::Value& details)>;
  using DeviceHandler = base::RepeatingCallback<bool(const base::Value::Dict& details)>;
  // The USB interface class codes the application lets pages claim although they are protected.
  using UsbClassesHandler = base::RepeatingCallback<std::vector<uint8_t>(const base::Value::Dict& details)>;
  using PairingReply = base::OnceCallback<void(base::Value::Dict response)>;
  using PairingHandler = base::RepeatingCallback<void(const base::Value::Dict& details, PairingReply reply)>;

  // `profile` owns the manager; null for a manager of no profile (then only "file" is the application's own).
  explicit PermissionManager(SessionContext* profile);
  PermissionManager(const PermissionManager&) = delete;
  PermissionManager& operator=(const PermissionManager&) = delete;
  // Pending requests go unanswered: their pages go with the profile.
  ~PermissionManager() override;

  // A null handler empties its slot. Emptying the request handler answers every pending request whose page
  // is still there with what it has.
  void SetRequestHandler(RequestHandler handler);
  void SetCheckHandler(CheckHandler handler) { check_handler_ = std::move(handler); }
  void SetDevicePermissionHandler(DeviceHandler handler) { device_handler_ = std::move(handler); }
  void SetProtectedUsbClassesHandler(UsbClassesHandler handler) { usb_classes_handler_ = std::move(handler); }
  void SetBluetoothPairingHandler(PairingHandler handler) { pairing_handler_ = std::move(handler); }

  // One permission for one frame (null: a request of no frame, which only a handler can grant); the details
  // are what the handler sees besides `frameUrl` and `topFrame`.
  void AskWithDetails(content::PermissionType type, content::RenderFrameHost* frame, const net::Url& requesting_url,
                      bool user_gesture, base::Value::Dict details, StatusCallback answer);
  // Whether the check handler allows `type` (null frame: of no frame); the details get `frameUrl` and
  // `topFrame`, and `medium` for the two capture types.
  bool QueryWithDetails(content::PermissionType type, content::RenderFrameHost* frame, const net::Url& requesting_url,
                        base::Value::Dict details);

  // content::PermissionControllerDelegate:
  void RequestPermissions(content::RenderFrameHost* frame, const content::PermissionRequestDescription& request,
                          StatusesCallback callback) override;
  content::PermissionStatus GetPermissionStatus(content::PermissionType type, const net::Url& requesting_origin,
                                                const net::Url& embedding_origin) override;
  content::PermissionStatus GetPermissionStatusForCurrentDocument(content::PermissionType type,
                                                                  content::RenderFrameHost* frame) override;
  content::PermissionStatus GetPermissionStatusForWorker(content::PermissionType type, int render_process_id,
                                                         const net::Url& worker_url) override;
  content::PermissionStatus GetPermissionStatusForEmbeddedRequester(content::PermissionType type,
                                                                    content::RenderFrameHost* frame,
                                                                    const net::Origin& requesting_origin) override;

  bool CheckDevicePermission(const base::Value::Dict& details);
  std::vector<uint8_t> GetUnprotectedUsbClasses(const base::Value::Dict& details);
  void RequestBluetoothPairing(const base::Value::Dict& details, PairingReply reply);

 private:
  void DispatchRequest(content::RenderFrameHost* frame, const content::PermissionRequestDescription& request,
                       base::Value::Dict details, StatusesCallback callback);
  void OnHandlerAnswer(int32_t id, size_t index, content::PermissionStatus status);
  // Documents of "file" and of the schemes the profile serves.
  bool IsApplicationContent(const net::Url& url) const;

  SessionContext* const profile_;
  RequestHandler request_handler_;
  CheckHandler check_handler_;
  DeviceHandler device_handler_;
  UsbClassesHandler usb_classes_handler_;
  PairingHandler pairing_handler_;
  PendingRequestTable pending_;
  base::WeakPtrFactory<PermissionManager> weak_factory_{this};
};

}  // namespace browser
