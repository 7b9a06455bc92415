#pragma once

// The referrer of a navigation or request and the policy that decides what of it is sent.

#include <cstdint>

#include "engine/net/url.h"

namespace content {

enum class ReferrerPolicy : int32_t {
  kAlways = 0,
  kDefault = 1,
  kNoReferrerWhenDowngrade = 2,
  kNever = 3,
  kOrigin = 4,
  kOriginWhenCrossOrigin = 5,
  kStrictOriginWhenCrossOrigin = 6,
  kSameOrigin = 7,
  kStrictOrigin = 8,
  kMaxValue = kStrictOrigin,
};

struct Referrer {
  net::Url url;
  ReferrerPolicy policy = ReferrerPolicy::kDefault;
};

}  // namespace content
