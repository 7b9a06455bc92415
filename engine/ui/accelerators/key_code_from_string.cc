/*
 * Turns the written name of a key into a key code, plus the character itself when typing it needs
 * shift. KeyCodeFromString picks the path by length: a single byte goes to KeyCodeFromCharacter,
 * which uses arithmetic and small tables, and any other length to a binary search of
 * NamedKeyTable. Both paths report through the same two results, with VKEY_UNKNOWN meaning no
 * match. The search needs the table in byte order, which is checked at compile time.
 */
#include "engine/ui/accelerators/key_code_from_string.h"

#include <algorithm>
#include <string>

#include "engine/base/logging.h"
#include "engine/base/strings/string_util.h"

namespace ui {

namespace {

// Adding an offset to a key code gives an int; the cast brings the sum back to the enum.
constexpr KeyboardCode Code(int value) { return static_cast<KeyboardCode>(value); }

}  // namespace

// Rows must stay in byte order of the name, so "f10" to "f19" stand between "f1" and "f2". The
// extent is fixed: a row too many does not compile, and a row too few leaves an empty last name,
// which fails the sort check. The computed rows rely on consecutive codes, as in VKEY_F1 + 9 for
// "f10".
constexpr std::array<NamedKey, 80> NamedKeyTable{{
    {"alt", VKEY_MENU, 0},
    {"altgr", VKEY_ALTGR, 0},
    {"backspace", VKEY_BACK, 0},
    {"capslock", VKEY_CAPITAL, 0},
    {"cmd", VKEY_LWIN, 0},
    {"cmdorctrl", VKEY_CONTROL, 0},
    {"command", VKEY_LWIN, 0},
    {"commandorcontrol", VKEY_CONTROL, 0},
    {"control", VKEY_CONTROL, 0},
    {"ctrl", VKEY_CONTROL, 0},
    {"delete", VKEY_DELETE, 0},
    {"down", VKEY_DOWN, 0},
    {"end", VKEY_END, 0},
    {"enter", VKEY_RETURN, 0},
    {"esc", VKEY_ESCAPE, 0},
    {"escape", VKEY_ESCAPE, 0},
    {"f1", VKEY_F1, 0},
    {"f10", Code(VKEY_F1 + 9), 0},
    {"f11", Code(VKEY_F1 + 10), 0},
    {"f12", Code(VKEY_F1 + 11), 0},
    {"f13", Code(VKEY_F1 + 12), 0},
    {"f14", Code(VKEY_F1 + 13), 0},
    {"f15", Code(VKEY_F1 + 14), 0},
    {"f16", Code(VKEY_F1 + 15), 0},
    {"f17", Code(VKEY_F1 + 16), 0},
    {"f18", Code(VKEY_F1 + 17), 0},
    {"f19", Code(VKEY_F1 + 18), 0},
    {"f2", Code(VKEY_F1 + 1), 0},
    {"f20", Code(VKEY_F1 + 19), 0},
    {"f21", Code(VKEY_F1 + 20), 0},
    {"f22", Code(VKEY_F1 + 21), 0},
    {"f23", Code(VKEY_F1 + 22), 0},
    {"f24", VKEY_F24, 0},
    {"f3", Code(VKEY_F1 + 2), 0},
    {"f4", Code(VKEY_F1 + 3), 0},
    {"f5", Code(VKEY_F1 + 4), 0},
    {"f6", Code(VKEY_F1 + 5), 0},
    {"f7", Code(VKEY_F1 + 6), 0},
    {"f8", Code(VKEY_F1 + 7), 0},
    {"f9", Code(VKEY_F1 + 8), 0},
    {"home", VKEY_HOME, 0},
    {"insert", VKEY_INSERT, 0},
    {"left", VKEY_LEFT, 0},
    {"medianexttrack", VKEY_MEDIA_NEXT_TRACK, 0},
    {"mediaplaypause", VKEY_MEDIA_PLAY_PAUSE, 0},
    {"mediaprevioustrack", VKEY_MEDIA_PREV_TRACK, 0},
    {"mediastop", VKEY_MEDIA_STOP, 0},
    {"meta", VKEY_LWIN, 0},
    {"num0", VKEY_NUMPAD0, 0},
    {"num1", Code(VKEY_NUMPAD0 + 1), 0},
    {"num2", Code(VKEY_NUMPAD0 + 2), 0},
    {"num3", Code(VKEY_NUMPAD0 + 3), 0},
    {"num4", Code(VKEY_NUMPAD0 + 4), 0},
    {"num5", Code(VKEY_NUMPAD0 + 5), 0},
    {"num6", Code(VKEY_NUMPAD0 + 6), 0},
    {"num7", Code(VKEY_NUMPAD0 + 7), 0},
    {"num8", Code(VKEY_NUMPAD0 + 8), 0},
    {"num9", VKEY_NUMPAD9, 0},
    {"numadd", VKEY_ADD, 0},
    {"numdec", VKEY_DECIMAL, 0},
    {"numdiv", VKEY_DIVIDE, 0},
    {"numlock", VKEY_NUMLOCK, 0},
    {"nummult", VKEY_MULTIPLY, 0},
    {"numsub", VKEY_SUBTRACT, 0},
    {"option", VKEY_MENU, 0},
    {"pagedown", VKEY_NEXT, 0},
    {"pageup", VKEY_PRIOR, 0},
    {"plus", VKEY_OEM_PLUS, u'+'},
    {"printscreen", VKEY_SNAPSHOT, 0},
    {"return", VKEY_RETURN, 0},
    {"right", VKEY_RIGHT, 0},
    {"scrolllock", VKEY_SCROLL, 0},
    {"shift", VKEY_SHIFT, 0},
    {"space", VKEY_SPACE, 0},
    {"super", VKEY_LWIN, 0},
    {"tab", VKEY_TAB, 0},
    {"up", VKEY_UP, 0},
    {"volumedown", VKEY_VOLUME_DOWN, 0},
    {"volumemute", VKEY_VOLUME_MUTE, 0},
    {"volumeup", VKEY_VOLUME_UP, 0},
}};

namespace {

constexpr bool NamesSorted() {
  // The order must be strict, so a duplicate name fails just as a misplaced one does.
  for (size_t i = 1; i < NamedKeyTable.size(); ++i) {
    if (!(NamedKeyTable[i - 1].name < NamedKeyTable[i].name)) return false;
  }
  return true;
}

// The key of one character on a US layout, and the character itself when it needs shift.
KeyboardCode KeyCodeFromCharacter(char c, std::optional<char16_t>* shifted_char) {
  // Folding case first means that "A" and "a" both give VKEY_A, and neither sets the shifted
  // character.
  c = base::ToLowerASCII(c);
  if (c >= 'a' && c <= 'z') return Code(VKEY_A + (c - 'a'));
  if (c >= '0' && c <= '9') return Code(VKEY_0 + (c - '0'));
  // A character's index is the digit on the same key: '%' is at index 5, which gives VKEY_0 + 5.
  constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
  if (size_t digit = kShiftedDigits.find(c); digit != std::string_view::npos) {
    *shifted_char = static_cast<char16_t>(c);
    return Code(VKEY_0 + static_cast<int>(digit));
  }
  struct Punctuation {
    char plain;
    char shifted;
    KeyboardCode key_code;
  };
  static constexpr Punctuation kPunctuation[] = {
      {';', ':', VKEY_OEM_1},      {'=', '+', VKEY_OEM_PLUS}, {',', '<', VKEY_OEM_COMMA}, {'-', '_', VKEY_OEM_MINUS},
      {'.', '>', VKEY_OEM_PERIOD}, {'/', '?', VKEY_OEM_2},    {'`', '~', VKEY_OEM_3},     {'[', '{', VKEY_OEM_4},
      {'\\', '|', VKEY_OEM_5},     {']', '}', VKEY_OEM_6},    {'\'', '"', VKEY_OEM_7},
  };
  // A plain character leaves shifted_char alone and a shifted one records itself: ';' gives just
  // VKEY_OEM_1, ':' gives the same key and ':'.
  for (const Punctuation& key : kPunctuation) {
    if (c == key.plain) return key.key_code;
    if (c == key.shifted) {
      *shifted_char = static_cast<char16_t>(c);
      return key.key_code;
    }
  }
  // The remaining characters that stand for keys, by ASCII code: control characters and the space.
  switch (c) {
    case 8:
      return VKEY_BACK;
    case 9:
      return VKEY_TAB;
    case 13:
      return VKEY_RETURN;
    case 27:
      return VKEY_ESCAPE;
    case 32:
      return VKEY_SPACE;
    case 127:
      return VKEY_DELETE;
    default:
      return VKEY_UNKNOWN;
  }
}

}  // namespace

static_assert(NamesSorted(), "the named keys are searched by binary search");

KeyboardCode KeyCodeFromString(std::string_view text, std::optional<char16_t>* shifted_char) {
  // ParseAccelerator passes the same optional for each part, so a value from an earlier part must
  // not linger.
  shifted_char->reset();
  KeyboardCode key_code = VKEY_UNKNOWN;
  if (text.size() == 1) {
    key_code = KeyCodeFromCharacter(text[0], shifted_char);
  } else {
    std::string name = base::ToLowerASCII(text);
    auto found = std::lower_bound(NamedKeyTable.begin(), NamedKeyTable.end(), name,
                                  [](const NamedKey& entry, const std::string& key) { return entry.name < key; });
    // The search stops at the first name not less than the text, which may be a different key:
    // "f25" lands on "f3". Only an exact match counts, so the empty text, which lands on "alt", is
    // unknown too.
    if (found != NamedKeyTable.end() && found->name == name) {
      key_code = found->key_code;
      // Set for "plus" alone, which thus gives the same result as the character "+".
      if (found->shifted_char) *shifted_char = found->shifted_char;
    }
  }
  if (key_code == VKEY_UNKNOWN) {
    shifted_char->reset();
    LOG(WARNING) << kUnknownKeyWarning << text;
  }
  return key_code;
}

}  // namespace ui
