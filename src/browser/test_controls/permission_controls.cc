#include "src/browser/test_controls/permission_controls.h"

#include <string>

#include "src/binding/module_exports.h"
#include "src/browser/permissions/permission_helper.h"

namespace test_controls {
namespace {

// refusePagePermission(kind, refused): "fullscreen", "pointerLock", "keyboardLock", "audio" or "video";
// every later request of that kind is refused (or granted again), in every page. False for another kind.
bool RefusePagePermission(const std::string& kind, bool refused) {
  struct Kind {
    const char* name;
    content::PermissionType type;
  };
  static constexpr Kind kKinds[] = {
      {"fullscreen", content::PermissionType::kFullscreen},     {"pointerLock", content::PermissionType::kPointerLock},
      {"keyboardLock", content::PermissionType::kKeyboardLock}, {"audio", content::PermissionType::kAudioCapture},
      {"video", content::PermissionType::kVideoCapture},
  };
  for (const Kind& entry : kKinds) {
    if (kind != entry.name) continue;
    browser::PermissionHelper::SetRefusedForTesting(entry.type, refused);
    return true;
  }
  return false;
}

}  // namespace

void AddPermissionControls(binding::ModuleExports& members) {
  members.SetMethod("refusePagePermission", &RefusePagePermission);
}

}  // namespace test_controls
