/*
 * Assembles the user-agent string from fixed tokens and the caller's product text.
 */
#include "engine/content/common/user_agent.h"

namespace content {

namespace {

constexpr std::string_view kPlatformToken = "X11; Linux x86_64";
constexpr std::string_view kEngineToken = "AppleWebKit/537.36 (KHTML, like Gecko)";
constexpr std::string_view kCompatibilityToken = "Safari/537.36";

}  // namespace

// "Name/1.2" gives "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko)
// Name/1.2 Safari/537.36"; the product is inserted unchanged.
std::string BuildUserAgentFromProduct(std::string_view product) {
  std::string user_agent = "Mozilla/5.0 (";
  user_agent.append(kPlatformToken).append(") ").append(kEngineToken).append(" ");
  user_agent.append(product).append(" ").append(kCompatibilityToken);
  return user_agent;
}

}  // namespace content
