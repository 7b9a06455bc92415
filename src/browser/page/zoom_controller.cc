/*
 * Finds an engine page's zoom controller in its user data, creating it on the first request.
 */
#include "src/browser/page/zoom_controller.h"

#include <memory>

namespace browser {
namespace {

// Only its address matters, as the user data key.
const int kUserDataKey = 0;

}  // namespace

// static
ZoomController* ZoomController::GetOrCreate(content::WebContents* web_contents) {
  auto* controller = static_cast<ZoomController*>(web_contents->GetUserData(&kUserDataKey));
  if (controller) return controller;
  auto created = std::make_unique<ZoomController>();
  controller = created.get();
  web_contents->SetUserData(&kUserDataKey, std::move(created));
  return controller;
}

}  // namespace browser
