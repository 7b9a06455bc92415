// Key names to Windows virtual-key codes: the US layout's characters and the named keys.

#include "engine/ui/accelerators/key_code_from_string.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "engine/base/strings/string_util.h"
#include "tests/support/log_capture.h"

namespace ui {
namespace {

// The US layout as a typist sees it: each character, its key and whether it needs shift.
std::map<char, std::pair<int, bool>> ExpectedCharacterKeys() {
  // Each value holds the expected Windows code and whether the lookup must report the character
  // back as a shifted one.
  std::map<char, std::pair<int, bool>> keys;
  for (char c = 'a'; c <= 'z'; ++c) {
    keys[c] = {'A' + (c - 'a'), false};
    // Upper-case letters share the code of the lower-case ones and report no shifted character, so
    // 'q' and 'Q' both give 81 and nothing more.
    keys[static_cast<char>(c - 'a' + 'A')] = {'A' + (c - 'a'), false};
  }
  for (char c = '0'; c <= '9'; ++c) keys[c] = {c, false};
  // The index in this string is the digit on the same key: ')' at 0 goes with '0' (48) and '(' at
  // 9 with '9' (57).
  const std::string shifted_digits = ")!@#$%^&*(";
  for (size_t i = 0; i < shifted_digits.size(); ++i) keys[shifted_digits[i]] = {'0' + static_cast<int>(i), true};
  struct {
    char plain, shifted;
    int code;
  } pairs[] = {{';', ':', 186}, {'=', '+', 187}, {',', '<', 188},  {'-', '_', 189}, {'.', '>', 190}, {'/', '?', 191},
               {'`', '~', 192}, {'[', '{', 219}, {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222}};
  for (const auto& pair : pairs) {
    keys[pair.plain] = {pair.code, false};
    keys[pair.shifted] = {pair.code, true};
  }
  // Control characters that have a key of their own. Line feed is left out on purpose of the count
  // below, and 0x7f goes to the Delete key's code 46.
  keys['\b'] = {8, false};
  keys['\t'] = {9, false};
  keys['\r'] = {13, false};
  keys['\x1b'] = {27, false};
  keys[' '] = {32, false};
  keys['\x7f'] = {46, false};
  return keys;
}

TEST(KeyCodeFromStringTest, EveryAsciiCharacterMapsAsOnAUsLayout) {
  const auto expected = ExpectedCharacterKeys();
  testing_support::LogCapture log;
  int unknown = 0;
  for (int c = 0; c < 128; ++c) {
    // Built with an explicit length, so character 0 becomes a one-character text and not an empty
    // one.
    const std::string text(1, static_cast<char>(c));
    std::optional<char16_t> shifted = u'x';  // reset by every call
    KeyboardCode code = KeyCodeFromString(text, &shifted);
    auto found = expected.find(static_cast<char>(c));
    if (found == expected.end()) {
      EXPECT_EQ(code, VKEY_UNKNOWN) << "character " << c;
      EXPECT_EQ(shifted, std::nullopt) << "character " << c;
      ++unknown;
      continue;
    }
    EXPECT_EQ(code, found->second.first) << "character " << c;
    // What comes back is the character typed, not the plain one on the key: '!' gives code 49
    // together with '!'.
    EXPECT_EQ(shifted, found->second.second ? std::optional<char16_t>(static_cast<char16_t>(c)) : std::nullopt)
        << "character " << c;
  }
  // One warning per character that names no key (line feed among them).
  EXPECT_EQ(log.messages().size(), static_cast<size_t>(unknown));
  // The map holds 100 distinct ASCII characters, so 28 must be unknown. A map entry outside the
  // loop's range would break this sum.
  EXPECT_EQ(unknown, 128 - static_cast<int>(expected.size()));
}

TEST(KeyCodeFromStringTest, NamedKeysInAnyCase) {
  ASSERT_EQ(NamedKeyTable.size(), 80u);
  testing_support::LogCapture log;
  for (size_t i = 0; i < NamedKeyTable.size(); ++i) {
    const NamedKey& entry = NamedKeyTable[i];
    // One-character texts belong to the character lookup tested above, so a name needs at least
    // two.
    EXPECT_GE(entry.name.size(), 2u) << entry.name;
    EXPECT_EQ(base::ToLowerASCII(entry.name), entry.name);
    // Strictly rising names prove that the table is sorted and holds no duplicate. A new entry has
    // to go in at its sorted place.
    if (i > 0) EXPECT_LT(NamedKeyTable[i - 1].name, entry.name);
    std::string shouted = base::ToUpperASCII(entry.name);
    std::optional<char16_t> shifted;
    // The table stores lower case and the lookup gets upper case, so this passes only if case is
    // ignored.
    EXPECT_EQ(KeyCodeFromString(shouted, &shifted), entry.key_code) << shouted;
    // The table writes "no shifted character" as 0, and value_or(0) brings the optional to the
    // same form.
    EXPECT_EQ(shifted.value_or(0), entry.shifted_char) << shouted;
    EXPECT_NE(entry.key_code, VKEY_UNKNOWN) << entry.name;
  }
  EXPECT_TRUE(log.messages().empty());

  struct Case {
    const char* name;
    int code;
    char16_t shifted;
  } cases[] = {
      {"Shift", 16, 0},    {"CmdOrCtrl", 17, 0}, {"Alt", 18, 0},        {"Super", 91, 0}, {"AltGr", 225, 0},
      {"Plus", 187, u'+'}, {"Enter", 13, 0},     {"Backspace", 8, 0},   {"Esc", 27, 0},   {"Space", 32, 0},
      {"Delete", 46, 0},   {"PageUp", 33, 0},    {"F1", 112, 0},        {"f24", 135, 0},  {"num9", 105, 0},
      {"numdec", 110, 0},  {"VolumeUp", 175, 0}, {"MediaStop", 178, 0}, {"up", 38, 0},    {"PrintScreen", 44, 0},
  };
  for (const Case& c : cases) {
    std::optional<char16_t> shifted;
    EXPECT_EQ(KeyCodeFromString(c.name, &shifted), c.code) << c.name;
    EXPECT_EQ(shifted.value_or(0), c.shifted) << c.name;
  }
}

TEST(KeyCodeFromStringTest, ATextThatNamesNoKeyGivesZeroAndOneWarning) {
  EXPECT_EQ(kUnknownKeyWarning.size(), 27u);
  // "f25" is one past the last function key, " a" shows that the lookup doesn't trim, and "plus+"
  // that a name must match as a whole.
  for (const char* text : {"\xC3\xA9", "", "f25", "page up", " a", "plus+"}) {
    testing_support::LogCapture log;
    // Starts with a value, so the check below shows that a failed lookup clears it too.
    std::optional<char16_t> shifted = u'!';
    EXPECT_EQ(KeyCodeFromString(text, &shifted), VKEY_UNKNOWN) << text;
    EXPECT_EQ(shifted, std::nullopt) << text;
    // Comparing with a one-element vector checks count and wording at once. For the empty text the
    // message is the bare prefix.
    EXPECT_EQ(log.messages(), std::vector<std::string>{std::string(kUnknownKeyWarning) + text});
  }
}

}  // namespace
}  // namespace ui
