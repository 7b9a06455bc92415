#pragma once

// The process's registry of media-capture devices (cameras and microphones), which permission requests
// consult. The process's root object (BrowserProcessObject) owns the one registry: it is made before the
// engine's threads start, so that those threads never race to create it, and goes only after they have
// stopped. The device lists come with the permission subsystem.

namespace browser {

class MediaCaptureDevices {
 public:
  MediaCaptureDevices() = default;
  MediaCaptureDevices(const MediaCaptureDevices&) = delete;
  MediaCaptureDevices& operator=(const MediaCaptureDevices&) = delete;
  ~MediaCaptureDevices() = default;
};

}  // namespace browser
