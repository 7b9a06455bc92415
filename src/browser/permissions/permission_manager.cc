#include "src/browser/permissions/permission_manager.h"

#include <utility>

#include "engine/base/task/main_thread.h"

namespace browser {

PermissionManager::PermissionManager() = default;

PermissionManager::~PermissionManager() = default;

void PermissionManager::RequestPermission(content::WebContents* page, content::PermissionType permission,
                                          const base::Value& details, StatusCallback reply) {
  DCHECK_ON_MAIN_THREAD();
  if (!request_handler_) return std::move(reply).Run(content::PermissionStatus::kDenied);
  // A copy: the handler may replace itself while it runs.
  RequestHandler handler = request_handler_;
  handler.Run(page, permission, std::move(reply), details);
}

bool PermissionManager::CheckPermission(content::WebContents* page, content::PermissionType permission,
                                        const net::Url& requesting_origin, const base::Value& details) {
  DCHECK_ON_MAIN_THREAD();
  if (!check_handler_) return false;
  CheckHandler handler = check_handler_;
  return handler.Run(page, permission, requesting_origin, details);
}

bool PermissionManager::CheckDevicePermission(const base::Value::Dict& details) {
  DCHECK_ON_MAIN_THREAD();
  if (!device_handler_) return false;
  DeviceHandler handler = device_handler_;
  return handler.Run(details);
}

std::vector<uint8_t> PermissionManager::GetUnprotectedUsbClasses(const base::Value::Dict& details) {
  DCHECK_ON_MAIN_THREAD();
  if (!usb_classes_handler_) return {};
  UsbClassesHandler handler = usb_classes_handler_;
  return handler.Run(details);
}

void PermissionManager::RequestBluetoothPairing(const base::Value::Dict& details, PairingReply reply) {
  DCHECK_ON_MAIN_THREAD();
  if (!pairing_handler_) {
    base::Value::Dict refusal;
    refusal.Set("confirmed", false);
    return std::move(reply).Run(std::move(refusal));
  }
  PairingHandler handler = pairing_handler_;
  handler.Run(details, std::move(reply));
}

}  // namespace browser
