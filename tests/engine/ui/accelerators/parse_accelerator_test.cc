// Accelerator texts: modifier words and one key joined by "+".

#include "engine/ui/accelerators/parse_accelerator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/ui/events/event_constants.h"
#include "tests/support/log_capture.h"

namespace ui {
namespace {

// The flags are combined with bitwise OR in the tables below. The first checks pin shift to 2 and
// the other four together to 4 | 8 | 16 | 64 = 92.
constexpr int32_t kShift = EF_SHIFT_DOWN;
constexpr int32_t kControl = EF_CONTROL_DOWN;
constexpr int32_t kAlt = EF_ALT_DOWN;
constexpr int32_t kCommand = EF_COMMAND_DOWN;
constexpr int32_t kAltGr = EF_ALTGR_DOWN;

TEST(ParseAcceleratorTest, ModifiersAndTheLastKey) {
  EXPECT_EQ(kShift, 2);
  EXPECT_EQ(kControl | kAlt | kCommand | kAltGr, 4 | 8 | 16 | 64);
  // Parts are trimmed before the lookup, which itself refuses " a". "Plus" is spelled out because
  // "+" is the separator; it reports '+' on key 187, and that reported character is what adds
  // shift.
  struct Case {
    const char* text;
    int key_code;
    int32_t modifiers;
    char16_t shifted;  // 0: none
    size_t warnings;
  } cases[] = {
      {"CmdOrCtrl+Z", 'Z', kControl, 0, 0},
      {"ctrl+shift+ALT+super+AltGr+F5", 0x74, kControl | kShift | kAlt | kCommand | kAltGr, 0, 0},
      {"  Alt  +  x ", 'X', kAlt, 0, 0},
      {"Ctrl++A", 'A', kControl, 0, 0},  // two separators count as one
      {"A+B", 'B', 0, 0, 0},             // the last key wins
      {"Bogus+Q", 'Q', 0, 0, 1},         // the lookup still warns about the first part
      {"!", '1', kShift, u'!', 0},       // a shifted character adds shift
      {"Ctrl+Plus", 187, kControl | kShift, u'+', 0},
      {"!+Ctrl", '1', kShift | kControl, 0, 0},  // the last part reported no shifted character
      {"Command+Space", ' ', kCommand, 0, 0},
  };
  for (const Case& c : cases) {
    testing_support::LogCapture log;
    Accelerator accelerator;
    ASSERT_TRUE(ParseAccelerator(c.text, &accelerator)) << c.text;
    EXPECT_EQ(accelerator.key_code(), c.key_code) << c.text;
    EXPECT_EQ(accelerator.modifiers(), c.modifiers) << c.text;
    // In "!+Ctrl" the shift flag gained from "!" stays while the character itself is dropped, so
    // flag and character have to be checked separately.
    EXPECT_EQ(accelerator.shifted_char().value_or(0), c.shifted) << c.text;
    EXPECT_EQ(log.messages().size(), c.warnings) << c.text;
  }
}

TEST(ParseAcceleratorTest, RefusedTextsLeaveTheAcceleratorAsItWas) {
  // "Ctrl+Shift" fails because modifiers alone name no key. "Q+Bogus" fails although Q was found,
  // whereas "Bogus+Q" above succeeds: an unknown part after the key undoes it.
  struct Case {
    const char* text;
    const char* last_message;
  } cases[] = {
      {"", " contains no valid key"},
      {" + ++ ", " + ++  contains no valid key"},
      {"Ctrl+Shift", "Ctrl+Shift contains no valid key"},
      {"Q+Bogus", "Q+Bogus contains no valid key"},
      {"Ctrl+\xC3\xA9", "Accelerator text is not ASCII: \"Ctrl+\xC3\xA9\""},
  };
  for (const Case& c : cases) {
    testing_support::LogCapture log;
    // Starts with a key and a modifier that none of the texts name, so a partial write before the
    // refusal would show.
    Accelerator accelerator(VKEY_F1, kAlt);
    EXPECT_FALSE(ParseAccelerator(c.text, &accelerator)) << c.text;
    EXPECT_EQ(accelerator, Accelerator(VKEY_F1, kAlt)) << c.text;
    ASSERT_FALSE(log.messages().empty()) << c.text;
    // Only the last message is compared, since the key lookup may already have warned about a part
    // such as "Bogus".
    EXPECT_EQ(log.messages().back(), c.last_message) << c.text;
  }
}

TEST(ParseAcceleratorTest, AcceleratorsOrderByKeyThenModifiers) {
  EXPECT_LT(Accelerator(VKEY_A, kShift), Accelerator(VKEY_A, kControl));
  // The key code decides first: A with control sorts before Z with no modifiers, although its
  // modifier value is the larger one.
  EXPECT_LT(Accelerator(VKEY_A, kControl), Accelerator(VKEY_Z, 0));
  Accelerator with_char(VKEY_9, kShift);
  with_char.set_shifted_char(u'(');
  // The shifted character takes no part in equality, so two accelerators that differ only there
  // count as the same.
  EXPECT_EQ(with_char, Accelerator(VKEY_9, kShift));
}

}  // namespace
}  // namespace ui
