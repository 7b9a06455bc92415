#pragma once

// The capture streams a frame may open: a source registered for one requesting frame under a stream id that
// the frame hands back when it asks for the media. An id is good for that frame and origin only, once.
//
//   std::string id = content::DesktopStreamsRegistry::GetInstance()->RegisterStream(
//       process_id, frame_id, origin, source, content::DesktopStreamsRegistry::kTabCapture);
//
// Main thread only.

#include <map>
#include <optional>
#include <string>

#include "engine/content/browser/desktop_media_id.h"
#include "engine/net/origin.h"

namespace content {

class DesktopStreamsRegistry {
 public:
  // What the stream is for.
  enum CaptureKind { kDesktopCapture = 0, kTabCapture = 1 };

  static DesktopStreamsRegistry* GetInstance();

  // A new stream id (random, 32 characters of base64) for `source`, asked for by the frame (process id,
  // routing id) at `origin`.
  std::string RegisterStream(int render_process_id, int render_frame_id, const net::Origin& origin,
                             const DesktopMediaID& source, CaptureKind kind);
  // The source of `id` for that frame, origin and kind; the id is used up. Nothing for any other asker.
  std::optional<DesktopMediaID> RequestMediaForStreamId(const std::string& id, int render_process_id,
                                                        int render_frame_id, const net::Origin& origin,
                                                        CaptureKind kind);

 private:
  struct Stream {
    int render_process_id;
    int render_frame_id;
    net::Origin origin;
    DesktopMediaID source;
    CaptureKind kind;
  };
  std::map<std::string, Stream> streams_;
};

}  // namespace content
