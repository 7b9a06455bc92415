#pragma once

// The process's registry of media-capture devices (cameras and microphones), which permission requests
// consult. Made on first use; the main parts make sure it exists before the engine's threads start, so that
// those threads never race to create it. The device lists come with the permission subsystem.

namespace browser {

class MediaCaptureDevices {
 public:
  static MediaCaptureDevices* GetInstance();

  MediaCaptureDevices(const MediaCaptureDevices&) = delete;
  MediaCaptureDevices& operator=(const MediaCaptureDevices&) = delete;

 private:
  MediaCaptureDevices() = default;
  ~MediaCaptureDevices() = default;
};

}  // namespace browser
