#pragma once

// A browsing profile's permission decisions: the handlers the application installs on the profile's session
// answer the requests and checks of its pages, the device grants, the protected USB classes and Bluetooth
// pairing. A slot holds one handler or none; installing replaces the handler before, and with none a request
// is denied, a check or a device grant answers false, no USB class is unprotected and a pairing is refused.
// The profile makes its manager on first use (SessionContext::GetPermissionManager) and owns it.
//
//   manager->SetRequestHandler(base::BindRepeating(&AskTheUser));
//   manager->RequestPermission(page, content::PermissionType::kNotifications, details,
//                              base::BindOnce(&OnAnswer));    // once, granted or denied
//
// UI thread only.

#include <cstdint>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/values/values.h"
#include "engine/content/common/permission_type.h"
#include "engine/net/url.h"

namespace content {
class WebContents;
}

namespace browser {

class PermissionManager {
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

  PermissionManager();
  PermissionManager(const PermissionManager&) = delete;
  PermissionManager& operator=(const PermissionManager&) = delete;
  ~PermissionManager();

  // A null handler empties its slot.
  void SetRequestHandler(RequestHandler handler) { request_handler_ = std::move(handler); }
  void SetCheckHandler(CheckHandler handler) { check_handler_ = std::move(handler); }
  void SetDevicePermissionHandler(DeviceHandler handler) { device_handler_ = std::move(handler); }
  void SetProtectedUsbClassesHandler(UsbClassesHandler handler) { usb_classes_handler_ = std::move(handler); }
  void SetBluetoothPairingHandler(PairingHandler handler) { pairing_handler_ = std::move(handler); }

  // What the installed handlers answer, or the answer without one.
  void RequestPermission(content::WebContents* page, content::PermissionType permission, const base::Value& details,
                         StatusCallback reply);
  bool CheckPermission(content::WebContents* page, content::PermissionType permission,
                       const net::Url& requesting_origin, const base::Value& details);
  bool CheckDevicePermission(const base::Value::Dict& details);
  std::vector<uint8_t> GetUnprotectedUsbClasses(const base::Value::Dict& details);
  void RequestBluetoothPairing(const base::Value::Dict& details, PairingReply reply);

 private:
  RequestHandler request_handler_;
  CheckHandler check_handler_;
  DeviceHandler device_handler_;
  UsbClassesHandler usb_classes_handler_;
  PairingHandler pairing_handler_;
};

}  // namespace browser
