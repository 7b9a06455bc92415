#include "src/renderer/frame_origin_policy.h"

#include "engine/net/origin.h"
#include "engine/net/url.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/scheme_registry.h"

namespace renderer {

FrameOriginPolicy::FrameOriginPolicy(web::Frame& frame) : frame_(frame) { frame_.set_storage_access_client(this); }

FrameOriginPolicy::~FrameOriginPolicy() {
  if (frame_.storage_access_client() == this) frame_.set_storage_access_client(nullptr);
  frame_.RemoveObserver(this);
}

bool FrameOriginPolicy::Allow(web::StorageKind) {
  const net::Origin& origin = frame_.origin();
  if (origin.opaque() || frame_.top()->origin().opaque()) return false;
  return web::IsStandardSchemeUrl(net::Url(origin.Serialize()));
}

}  // namespace renderer
