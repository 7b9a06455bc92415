#include "src/runtime/default_user_agent.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/common/user_agent.h"
#include "product_version.h"

namespace runtime {
namespace {

TEST(DefaultUserAgent, ProductTextByApplicationName) {
  const std::string kRuntimeTokens = std::string("Kestrane/") + product::kVersion + " Browser/headless-0.1.0";
  struct Case {
    const char* name;
    const char* version;
    std::string product;
  };
  const Case kCases[] = {
      // The runtime's own name, with or without spaces around or in it: the runtime's tokens alone.
      {"Kestrane", "9.9.9", kRuntimeTokens},
      {"Kestrane ", "9.9.9", kRuntimeTokens},
      {" Kestrane", "9.9.9", kRuntimeTokens},
      {"Kes trane", "9.9.9", kRuntimeTokens},
      // Only an exact match counts.
      {"kestrane", "9.9.9", "kestrane/9.9.9 " + kRuntimeTokens},
      {"KESTRANE", "1.0", "KESTRANE/1.0 " + kRuntimeTokens},
      {"Kestrane2", "1.0", "Kestrane2/1.0 " + kRuntimeTokens},
      // Other names lose their spaces and come first, with the application's version.
      {"My Notes App", "2.3.4", "MyNotesApp/2.3.4 " + kRuntimeTokens},
      {"Notes", "", "Notes/ " + kRuntimeTokens},
      {"", "1.0", "/1.0 " + kRuntimeTokens},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(std::string("\"") + test_case.name + "\"");
    EXPECT_EQ(BuildDefaultUserAgent(test_case.name, test_case.version),
              content::BuildUserAgentFromProduct(test_case.product));
  }
}

TEST(DefaultUserAgent, TheEngineWrapsTheProductText) {
  EXPECT_EQ(BuildDefaultUserAgent("Notes", "2.0"),
            std::string("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Notes/2.0 Kestrane/") +
                product::kVersion + " Browser/headless-0.1.0 Safari/537.36");
}

}  // namespace
}  // namespace runtime
