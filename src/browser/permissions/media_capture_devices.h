#pragma once

// The process's registry of media-capture devices (cameras and microphones), which media requests and device
// enumerations consult. The process's root object (BrowserProcessObject) owns the one registry: it is made
// before the engine's threads start, so that those threads never race to create it, and goes only after they
// have stopped. This machine's system offers one microphone and one camera; test builds' controls replace
// the lists.
//
// UI thread only.

#include <vector>

#include "engine/content/common/media_stream_request.h"

namespace browser {

class MediaCaptureDevices {
 public:
  // The registry of the process.
  static MediaCaptureDevices* Get();

  MediaCaptureDevices();
  MediaCaptureDevices(const MediaCaptureDevices&) = delete;
  MediaCaptureDevices& operator=(const MediaCaptureDevices&) = delete;
  ~MediaCaptureDevices();

  // Each device with its raw id; the first of a list is the default of its kind.
  const std::vector<content::MediaStreamDevice>& audio_capture_devices() const { return audio_devices_; }
  const std::vector<content::MediaStreamDevice>& video_capture_devices() const { return video_devices_; }

  void SetAudioCaptureDevicesForTesting(std::vector<content::MediaStreamDevice> devices) {
    audio_devices_ = std::move(devices);
  }
  void SetVideoCaptureDevicesForTesting(std::vector<content::MediaStreamDevice> devices) {
    video_devices_ = std::move(devices);
  }

 private:
  std::vector<content::MediaStreamDevice> audio_devices_;
  std::vector<content::MediaStreamDevice> video_devices_;
};

}  // namespace browser
