// CSS colour strings (with the script's alpha-first hexadecimal forms), the two hexadecimal writers and the
// event-flag object of menu and tray clicks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>

#include "engine/renderer/css/color_parser.h"
#include "engine/ui/events/event_constants.h"
#include "src/binding/color_converter.h"
#include "src/binding/event_flags_object.h"
#include "src/binding/util/color_util.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

TEST(ColorUtilTest, ScriptColoursPutAlphaFirstInTheirHexadecimalForms) {
  struct Case {
    const char* text;
    uint32_t argb;
  } cases[] = {
      {"#80FF0000", 0x80FF0000},   // #AARRGGBB
      {"#8F00", 0x88FF0000},       // #ARGB
      {"#FF0000", 0xFFFF0000},     // #RRGGBB as it is
      {"#f00", 0xFFFF0000},        // #RGB as it is
      {"#GG0000", 0xFFFFFFFF},     // not hexadecimal: opaque white
      {"#8G00", 0xFFFFFFFF},       // five characters, but not rotated
      {"#80FF00001", 0xFFFFFFFF},  // too long
      {"red", 0xFFFF0000},
      {"  RebeccaPurple ", 0xFF663399},
      {"transparent", 0x00000000},
      {"rgb(0, 128, 255)", 0xFF0080FF},
      {"rgba(255, 0, 0, 0.5)", 0x80FF0000},
      {"rgb(255 0 0 / 25%)", 0x40FF0000},
      {"rgb(100%, 0%, 300)", 0xFFFF00FF},  // clamped
      {"hsl(120, 100%, 50%)", 0xFF00FF00},
      {"hsla(240deg, 100%, 50%, 0)", 0x000000FF},
      {"hsl(0.5turn 100% 25%)", 0xFF008080},
      {"rgb(1, 2)", 0xFFFFFFFF},
      {"rgb(1 2, 3)", 0xFFFFFFFF},
      {"rgb(inf, 0, 0)", 0xFFFFFFFF},
      {"hsl(10, 50, 50)", 0xFFFFFFFF},  // saturation and lightness need percentages
      {"notacolour", 0xFFFFFFFF},
      {"", 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    char expected[16];
    std::snprintf(expected, sizeof(expected), "%08X", c.argb);
    char actual[16];
    std::snprintf(actual, sizeof(actual), "%08X", util::ParseCssColor(c.text));
    EXPECT_STREQ(actual, expected) << '"' << c.text << '"';
  }
  // The rotation is the script's: the engine's own parser reads "#RRGGBBAA".
  EXPECT_EQ(css::ParseCssColorString("#FF000080"), std::optional<uint32_t>(0x80FF0000));
  EXPECT_EQ(css::ParseCssColorString("bogus"), std::nullopt);
}

TEST(ColorUtilTest, WritersPrintEveryChannelAsTwoDigits) {
  EXPECT_EQ(util::ColorToRgbHexString(0x80010203), "#010203");
  EXPECT_EQ(util::ColorToRgbHexString(0xFFFFFFFF), "#ffffff");
  EXPECT_EQ(util::ColorToRgbaHexString(0x80010203, false), "01020380");
  EXPECT_EQ(util::ColorToRgbaHexString(0x0A0B0C0D, true), "#0b0c0d0a");
  // What the writer gives, the parser reads back (alpha last, as CSS has it).
  EXPECT_EQ(css::ParseCssColorString(util::ColorToRgbaHexString(0x12345678, true)),
            std::optional<uint32_t>(0x12345678));
}

using ColorConverterTest = testing_support::BindingTest;

TEST_F(ColorConverterTest, EveryStringConvertsAndNothingElse) {
  struct Case {
    const char* value;
    bool converts;
    uint32_t argb;  // afterwards; 0x12345678 is the value the target held
  } cases[] = {
      {"'#80FF0000'", true, 0x80FF0000}, {"'not a colour'", true, 0xFFFFFFFF}, {"''", true, 0xFFFFFFFF},
      {"0xFF0000", false, 0x12345678},   {"null", false, 0x12345678},          {"new String('red')", false, 0x12345678},
  };
  for (const Case& c : cases) {
    gfx::Color color{0x12345678};
    EXPECT_EQ(ConvertFromScript(isolate(), Run(c.value).ToLocalChecked(), &color), c.converts) << c.value;
    EXPECT_EQ(color.argb, c.argb) << c.value;
  }
}

using EventFlagsObjectTest = testing_support::BindingTest;

TEST_F(EventFlagsObjectTest, ModifiersAndWhetherAMouseButtonTookPart) {
  struct Case {
    int32_t flags;
    const char* expected;
  } cases[] = {
      {0, R"({"shiftKey":false,"ctrlKey":false,"altKey":false,"metaKey":false,"triggeredByAccelerator":true})"},
      {ui::EF_LEFT_MOUSE_BUTTON,
       R"({"shiftKey":false,"ctrlKey":false,"altKey":false,"metaKey":false,"triggeredByAccelerator":false})"},
      {ui::EF_SHIFT_DOWN | ui::EF_ALT_DOWN | ui::EF_FORWARD_MOUSE_BUTTON,
       R"({"shiftKey":true,"ctrlKey":false,"altKey":true,"metaKey":false,"triggeredByAccelerator":false})"},
      {ui::EF_CONTROL_DOWN | ui::EF_COMMAND_DOWN | ui::EF_IS_SYNTHESIZED,
       R"({"shiftKey":false,"ctrlKey":true,"altKey":false,"metaKey":true,"triggeredByAccelerator":true})"},
  };
  for (const Case& c : cases) {
    SetGlobal("flags", CreateEventFlagsObject(isolate(), c.flags));
    EXPECT_EQ(RunToString("JSON.stringify(flags)"), c.expected) << c.flags;
  }
}

}  // namespace
}  // namespace binding
