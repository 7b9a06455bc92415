#include "src/renderer/frame_origin_policy.h"

#include "engine/content/common/scheme_registry.h"
#include "engine/net/origin.h"
#include "engine/net/url.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/scheme_registry.h"

namespace renderer {
namespace {

// The URL library's standard schemes, the renderer's registered ones, and those the content client added at
// start-up (the built-in extension scheme among them), which parse with a host in every process.
bool IsStandardScheme(const net::Url& url) {
  if (web::IsStandardSchemeUrl(url)) return true;
  const content::SchemeRegistry* registry = content::SchemeRegistry::Get();
  return registry && url.is_valid() &&
         content::SchemeRegistry::Contains(registry->schemes().standard_schemes, url.scheme());
}

}  // namespace

FrameOriginPolicy::FrameOriginPolicy(web::Frame& frame) : frame_(frame) { frame_.set_storage_access_client(this); }

FrameOriginPolicy::~FrameOriginPolicy() {
  if (frame_.storage_access_client() == this) frame_.set_storage_access_client(nullptr);
  frame_.RemoveObserver(this);
}

bool FrameOriginPolicy::Allow(web::StorageKind) {
  const net::Origin& origin = frame_.origin();
  if (origin.opaque() || frame_.top()->origin().opaque()) return false;
  return IsStandardScheme(net::Url(origin.Serialize()));
}

}  // namespace renderer
