/*
 * Keeps a map from random stream ids to the source and the asker each was registered for.
 * RegisterStream adds an entry, and RequestMediaForStreamId hands out its source and removes it
 * when process, frame, origin and kind all match.
 */
#include "engine/content/browser/desktop_streams_registry.h"

#include <array>
#include <cstdint>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/rand_util.h"
#include "engine/base/strings/base64.h"
#include "engine/base/task/main_thread.h"

namespace content {

// static
DesktopStreamsRegistry* DesktopStreamsRegistry::GetInstance() {
  static base::NoDestructor<DesktopStreamsRegistry> registry;
  return registry.get();
}

std::string DesktopStreamsRegistry::RegisterStream(int render_process_id, int render_frame_id,
                                                   const net::Origin& origin, const DesktopMediaID& source,
                                                   CaptureKind kind) {
  DCHECK_ON_MAIN_THREAD();
  std::string id;
  // 24 bytes encode to exactly 32 base64 characters without padding. Drawing again on a clash
  // matters because emplace would keep the old entry and the new asker would hold another's id.
  do {
    std::array<uint8_t, 24> bytes;
    base::RandBytes(bytes);
    id = base::Base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } while (streams_.count(id));
  streams_.emplace(id, Stream{render_process_id, render_frame_id, origin, source, kind});
  return id;
}

std::optional<DesktopMediaID> DesktopStreamsRegistry::RequestMediaForStreamId(
    const std::string& id, int render_process_id, int render_frame_id, const net::Origin& origin, CaptureKind kind) {
  DCHECK_ON_MAIN_THREAD();
  auto found = streams_.find(id);
  if (found == streams_.end()) return std::nullopt;
  const Stream& stream = found->second;
  // A mismatch leaves the entry in place, so the rightful frame can still use its id.
  if (stream.render_process_id != render_process_id || stream.render_frame_id != render_frame_id ||
      !stream.origin.IsSameOriginWith(origin) || stream.kind != kind) {
    return std::nullopt;
  }
  // Copied before the erase, which destroys the entry that stream refers to.
  DesktopMediaID source = stream.source;
  streams_.erase(found);
  return source;
}

}  // namespace content
