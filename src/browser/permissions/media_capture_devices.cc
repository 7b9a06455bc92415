#include "src/browser/permissions/media_capture_devices.h"

namespace browser {

MediaCaptureDevices* MediaCaptureDevices::GetInstance() {
  // Lives until the process ends: engine threads may still ask while the main thread shuts down.
  static MediaCaptureDevices* const instance = new MediaCaptureDevices();
  return instance;
}

}  // namespace browser
