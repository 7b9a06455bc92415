#pragma once

// Whether published values stay writable. Off by default, and it should stay off: on, a published value is an
// ordinary property of the target world's global, neither frozen nor read-only, so the page's own scripts can
// replace or change the API that the runtime's world gave it.

#include "engine/base/feature_list.h"

namespace context_bridge {

inline constexpr base::Feature kWritablePublishingFeature{"ContextBridgeWritablePublishing",
                                                          base::FEATURE_DISABLED_BY_DEFAULT};

}  // namespace context_bridge
