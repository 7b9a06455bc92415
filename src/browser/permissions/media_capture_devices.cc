/*
 * Gives access to the registry held by the process's root object and fills a new registry with one
 * default microphone and one default camera, under fixed raw ids.
 */
#include "src/browser/permissions/media_capture_devices.h"

#include "src/browser/browser_process_object.h"

namespace browser {

// static
MediaCaptureDevices* MediaCaptureDevices::Get() { return BrowserProcessObject::Get()->media_capture_devices(); }

MediaCaptureDevices::MediaCaptureDevices()
    : audio_devices_({{content::MediaStreamType::kDeviceAudioCapture, "audio-0", "Default microphone"}}),
      video_devices_({{content::MediaStreamType::kDeviceVideoCapture, "video-0", "Default camera"}}) {}

MediaCaptureDevices::~MediaCaptureDevices() = default;

}  // namespace browser
