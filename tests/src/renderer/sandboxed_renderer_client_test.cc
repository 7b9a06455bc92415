#include "src/renderer/sandboxed_renderer_client.h"

#include <gtest/gtest.h>

#include <string>

namespace renderer {
namespace {

// The name is only ever the format's argument, and a text too long for the buffer ends before a character it
// could not hold whole.
TEST(NoSuchModuleMessageTest, TheNameFillsTheFormatAndALongTextEndsOnACharacterBoundary) {
  EXPECT_EQ(NoSuchModuleMessage("fs"), "No such built-in module: fs");
  EXPECT_EQ(NoSuchModuleMessage("%s%n%d"), "No such built-in module: %s%n%d");

  const std::string lead = "No such built-in module: ";
  // Three-byte characters: the buffer's last whole one ends below the limit.
  std::string name;
  for (int i = 0; i < 400; ++i) name += "\xE2\x82\xAC";  // U+20AC
  const std::string message = NoSuchModuleMessage(name);
  EXPECT_LE(message.size(), kModuleErrorBufferSize - 1);
  EXPECT_EQ((message.size() - lead.size()) % 3, 0u) << message.size();
  EXPECT_GT(message.size(), kModuleErrorBufferSize - 4);
  EXPECT_EQ(message.compare(0, lead.size(), lead), 0);
}

}  // namespace
}  // namespace renderer
