#include "src/runtime/default_user_agent.h"

#include <algorithm>

#include "engine/content/common/engine_version.h"
#include "engine/content/common/user_agent.h"
#include "product_version.h"
#include "src/runtime/script_runtime_options.h"

namespace runtime {

namespace {

// "Kestrane/<version> Browser/<engine>": the runtime's and the engine's tokens.
std::string RuntimeProductTokens() {
  return std::string(product::kName) + "/" + product::kVersion + " Browser/" + content::kEngineVersionText;
}

}  // namespace

std::string BuildDefaultUserAgent(std::string_view application_name, std::string_view application_version) {
  std::string name(application_name);
  // The same character separates the script runtime's options: a name never splits into two tokens.
  name.erase(std::remove(name.begin(), name.end(), kRuntimeOptionSeparator), name.end());

  std::string product;
  if (name == product::kName) {
    product = RuntimeProductTokens();
  } else {
    product = name + "/" + std::string(application_version) + " " + RuntimeProductTokens();
  }
  return content::BuildUserAgentFromProduct(product);
}

}  // namespace runtime
