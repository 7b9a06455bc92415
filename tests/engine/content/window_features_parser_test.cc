/*
 * Runs a table of feature strings through ParseWindowFeatures and checks the raw text, the four
 * bounds values and the four presence flags against each row. Values and flags are compared
 * separately because an absent key also reads as 0.
 */
#include "engine/content/browser/window_features_parser.h"

#include <gtest/gtest.h>

namespace content {
namespace {

TEST(WindowFeaturesParserTest, PositionAndSizeFromTheFeaturesText) {
  struct Case {
    const char* text;
    int x, y, width, height;
    bool has_x, has_y, has_width, has_height;
  };
  // Keys match in either case, commas and spaces both separate pairs, and spaces around the equals
  // sign are skipped. 99999999999 exceeds an int and is held at 2147483647, while "abc" has no
  // leading digit, so has_height stays false.
  const Case cases[] = {
      {"width=300,height=200", 0, 0, 300, 200, false, false, true, true},
      {"left=10 top=20, WIDTH = 30,innerHeight=40", 10, 20, 30, 40, true, true, true, true},
      {"screenX=5,screenY=6", 5, 6, 0, 0, true, true, false, false},
      {"width=12px,height=abc", 0, 0, 12, 0, false, false, true, false},  // leading digits count
      {"width=1,width=2", 0, 0, 2, 0, false, false, true, false},         // the last wins
      {"resizable,menubar=no", 0, 0, 0, 0, false, false, false, false},
      {"width=99999999999", 0, 0, 2147483647, 0, false, false, true, false},
      {"", 0, 0, 0, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    const WindowFeatures features = ParseWindowFeatures(c.text);
    EXPECT_EQ(features.raw_features, c.text);
    EXPECT_EQ(features.bounds.x(), c.x) << c.text;
    EXPECT_EQ(features.bounds.y(), c.y) << c.text;
    EXPECT_EQ(features.bounds.width(), c.width) << c.text;
    EXPECT_EQ(features.bounds.height(), c.height) << c.text;
    EXPECT_EQ(features.has_x, c.has_x) << c.text;
    EXPECT_EQ(features.has_y, c.has_y) << c.text;
    EXPECT_EQ(features.has_width, c.has_width) << c.text;
    EXPECT_EQ(features.has_height, c.has_height) << c.text;
  }
}

}  // namespace
}  // namespace content
