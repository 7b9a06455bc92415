#pragma once

// The engine's user-agent text.

#include <string>
#include <string_view>

namespace content {

// The full user agent for `product` ("Name/1.2.3 Other/4.5"): the engine's platform and engine tokens around
// the product text, as pages on this platform expect them.
std::string BuildUserAgentFromProduct(std::string_view product);

}  // namespace content
