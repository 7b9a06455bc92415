/*
 * Checks that an id survives the trip to its colon-separated text and back, and that malformed
 * text parses to nothing.
 */
#include "engine/content/browser/desktop_media_id.h"

#include <gtest/gtest.h>

namespace content {
namespace {

TEST(DesktopMediaID, TextFormRoundTripsAndRefusesOtherTexts) {
  const DesktopMediaID window{DesktopMediaID::Type::kWindow, 65552, 0};
  EXPECT_EQ(window.ToString(), "window:65552:0");
  EXPECT_EQ(DesktopMediaID::Parse("window:65552:0"), window);
  EXPECT_EQ(DesktopMediaID::Parse("screen:1:0")->type, DesktopMediaID::Type::kScreen);
  EXPECT_EQ(DesktopMediaID::Parse("screen:-7:3")->id, -7);
  EXPECT_EQ(DesktopMediaID().ToString(), "");
  // The empty text is what a default id prints, so that id does not come back from its text.
  for (const char* text :
       {"", "window", "window:1", "window:1:2:3", "tab:1:0", "window:x:0", "window:1: 2", "Window:1:0"}) {
    EXPECT_FALSE(DesktopMediaID::Parse(text)) << text;
  }
}

}  // namespace
}  // namespace content
