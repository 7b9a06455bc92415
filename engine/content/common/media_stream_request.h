#pragma once

// A document's request for cameras and microphones (getUserMedia), the devices an answer grants and the
// answer's result.

#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/net/origin.h"

namespace content {

enum class MediaStreamType : int32_t { kNoService = 0, kDeviceAudioCapture = 1, kDeviceVideoCapture = 2 };

// The engine's numbers: granted, refused, no device of a kind asked for, a kind of request no one serves.
enum class MediaStreamRequestResult : int32_t { kOk = 0, kPermissionDenied = 1, kNoHardware = 4, kNotSupported = 12 };

struct MediaStreamRequest {
  int render_process_id = 0;
  int render_frame_id = 0;
  net::Origin security_origin;
  bool user_gesture = false;
  // kNoService for a kind the document did not ask for.
  MediaStreamType audio_type = MediaStreamType::kNoService;
  MediaStreamType video_type = MediaStreamType::kNoService;
};

struct MediaStreamDevice {
  MediaStreamType type = MediaStreamType::kNoService;
  std::string id;
  std::string name;
};

// A capture device as a document's enumeration lists it.
struct MediaDeviceInfo {
  // "audioinput" or "videoinput".
  std::string kind;
  // The id the document knows the device by; empty when the document may not use devices.
  std::string device_id;
  std::string label;
};

// The devices granted (none when refused) and the result; run once.
using MediaResponseCallback =
    base::OnceCallback<void(std::vector<MediaStreamDevice> devices, MediaStreamRequestResult result)>;

}  // namespace content
