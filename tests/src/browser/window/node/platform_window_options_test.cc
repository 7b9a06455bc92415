/*
 * Checks how a script options object becomes native window construction options. Read evaluates an
 * object literal and passes it to ReadConstructionOptions, and the test compares defaults, a full
 * set of valid values and a set of unusable ones.
 */
#include "src/browser/window/platform_window_options.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/node_test_fixture.h"

namespace browser {
namespace {

class PlatformWindowOptionsTest : public testing_support::NodeTest {
 protected:
  // The added parentheses make the source an expression; without them "{frame: false}" would parse
  // as a block. The source must evaluate to an object, since the cast is not checked in every
  // build.
  PlatformWindow::ConstructionOptions Read(const std::string& source, bool has_parent = false) {
    v8::Local<v8::Value> value = Run("(" + source + ")").ToLocalChecked();
    binding::Dictionary options(isolate(), value.As<v8::Object>());
    return ReadConstructionOptions(options, has_parent);
  }
};

TEST_F(PlatformWindowOptionsTest, ReadsOwnPropertiesOfTheRightTypeOnly) {
  const PlatformWindow::ConstructionOptions defaults = Read("{}");
  EXPECT_TRUE(defaults.has_frame);
  EXPECT_FALSE(defaults.transparent);
  EXPECT_EQ(defaults.title_bar_style, 0);
  EXPECT_FALSE(defaults.title_bar_overlay);

  const PlatformWindow::ConstructionOptions set = Read(
      "{frame: false, transparent: true, thickFrame: true, titleBarStyle: 'hidden', backgroundMaterial: 'acrylic',"
      " titleBarOverlay: {height: 40}, modal: true}",
      /*has_parent=*/true);
  EXPECT_FALSE(set.has_frame);
  EXPECT_TRUE(set.transparent);
  EXPECT_TRUE(set.third_flag);
  // The style name is turned into a number: 'hidden' gives 1, and an absent or unknown name leaves
  // 0.
  EXPECT_EQ(set.title_bar_style, 1);
  EXPECT_EQ(set.text_d, "acrylic");
  EXPECT_TRUE(set.title_bar_overlay);
  EXPECT_EQ(set.title_bar_overlay_height, 40);
  EXPECT_TRUE(set.modal);

  // Object.create puts frame on the prototype while Object.assign adds the others as own
  // properties. No parent is passed, so modal: true has to come out false.
  const PlatformWindow::ConstructionOptions wrong = Read(
      "Object.assign(Object.create({frame: false}), {transparent: 1, titleBarStyle: 'Hidden',"
      " titleBarOverlay: 'yes', modal: true})");
  EXPECT_TRUE(wrong.has_frame) << "an inherited option does not count";
  EXPECT_FALSE(wrong.transparent) << "a number is not a boolean";
  EXPECT_EQ(wrong.title_bar_style, 0) << "the style name is matched exactly";
  EXPECT_FALSE(wrong.title_bar_overlay) << "neither a boolean nor an object";
  EXPECT_FALSE(wrong.modal) << "modal needs a parent";

  EXPECT_TRUE(Read("{titleBarOverlay: true}").title_bar_overlay);
  const PlatformWindow::ConstructionOptions overlay = Read("{titleBarOverlay: {color: '#fff'}}");
  EXPECT_TRUE(overlay.title_bar_overlay) << "any object turns the overlay on";
  // An overlay object without a height leaves it at 0.
  EXPECT_EQ(overlay.title_bar_overlay_height, 0);
}

}  // namespace
}  // namespace browser
