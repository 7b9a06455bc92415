#pragma once

// A frame's answer to the engine's question whether the frame's document may use a storage (localStorage,
// sessionStorage), decided by origin alone: never for a document of an opaque origin or under a top frame of an
// opaque origin; otherwise when the URL made of the origin's text is of a standard scheme (the URL library's own
// or one registered as standard), so that every area belongs to an origin with a host. The kind of storage asked
// for does not change the answer.
//
//   frame.AddOwnedObserver(std::make_unique<renderer::FrameOriginPolicy>(frame));   // the frame's storage client
//
// Owned by its frame; renderer main thread only.

#include "engine/renderer/web/frame_observer.h"
#include "engine/renderer/web/storage_access_client.h"

namespace web {
class Frame;
}

namespace renderer {

class FrameOriginPolicy : public web::FrameObserver, public web::StorageAccessClient {
 public:
  // Becomes the frame's storage access client.
  explicit FrameOriginPolicy(web::Frame& frame);
  FrameOriginPolicy(const FrameOriginPolicy&) = delete;
  FrameOriginPolicy& operator=(const FrameOriginPolicy&) = delete;
  ~FrameOriginPolicy() override;

  // web::StorageAccessClient:
  bool Allow(web::StorageKind kind) override;

 private:
  web::Frame& frame_;
};

}  // namespace renderer
