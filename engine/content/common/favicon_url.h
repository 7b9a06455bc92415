#pragma once

// An icon a document declares with <link rel="icon">.

#include "engine/net/url.h"

namespace content {

struct FaviconURL {
  enum class IconType { kInvalid = 0, kFavicon = 1, kTouchIcon = 2 };
  net::Url icon_url;
  IconType icon_type = IconType::kFavicon;
};

}  // namespace content
