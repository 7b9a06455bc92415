/*
 * Turns key codes into physical keys, and those into characters or key names, from one table for a
 * US keyboard. A key code is searched for in the table and the position found becomes the DomCode,
 * so later steps go straight back to the row by that number. The row and the shift flag give a
 * DomKey, which in turn becomes text, encoded as UTF-8 when it is a character. The table is
 * constant, so the functions share no changing state and need no order beyond handing on each
 * other's results.
 */
#include "engine/ui/events/keycodes/dom_us_layout.h"

#include <array>
#include <string>

#include "engine/ui/events/event_constants.h"

namespace ui {

namespace {

// One row of the layout. A row after the first has either both characters or a key_name, and
// DomCodeToUsLayoutDomKey relies on that to choose the kind of DomKey it builds. The row's
// position is its DomCode, so inserting or moving rows renumbers the codes behind them, while a
// row added at the end leaves the existing codes as they are.
struct PhysicalKey {
  // Unique within the table: the search runs from the front, so a second row with the same value
  // would not be found.
  KeyboardCode key_code;
  // Not null in any row, since DomCodeToCodeString builds a std::string from it; row 0 has an
  // empty literal.
  const char* code;
  char32_t plain;        // the character without shift, or 0 for a named key
  // Equal to plain where shift changes nothing, as for space and the numpad keys.
  char32_t shifted;      // the character with shift
  const char* key_name;  // the named key, when the key types no character
};

// The layout's keys. Entry 0 stands for DomCode::kNone.
const std::array kPhysicalKeys = std::to_array<PhysicalKey>({
    {VKEY_UNKNOWN, "", 0, 0, nullptr},
    {VKEY_A, "KeyA", 'a', 'A', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 1), "KeyB", 'b', 'B', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 2), "KeyC", 'c', 'C', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 3), "KeyD", 'd', 'D', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 4), "KeyE", 'e', 'E', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 5), "KeyF", 'f', 'F', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 6), "KeyG", 'g', 'G', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 7), "KeyH", 'h', 'H', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 8), "KeyI", 'i', 'I', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 9), "KeyJ", 'j', 'J', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 10), "KeyK", 'k', 'K', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 11), "KeyL", 'l', 'L', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 12), "KeyM", 'm', 'M', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 13), "KeyN", 'n', 'N', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 14), "KeyO", 'o', 'O', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 15), "KeyP", 'p', 'P', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 16), "KeyQ", 'q', 'Q', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 17), "KeyR", 'r', 'R', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 18), "KeyS", 's', 'S', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 19), "KeyT", 't', 'T', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 20), "KeyU", 'u', 'U', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 21), "KeyV", 'v', 'V', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 22), "KeyW", 'w', 'W', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 23), "KeyX", 'x', 'X', nullptr},
    {static_cast<KeyboardCode>(VKEY_A + 24), "KeyY", 'y', 'Y', nullptr},
    {VKEY_Z, "KeyZ", 'z', 'Z', nullptr},
    {VKEY_0, "Digit0", '0', ')', nullptr},
    {static_cast<KeyboardCode>(VKEY_0 + 1), "Digit1", '1', '!', nullptr},
    {static_cast<KeyboardCode>(VKEY_0 + 2), "Digit2", '2', '@', nullptr},
    {static_cast<KeyboardCode>(VKEY_0 + 3), "Digit3", '3', '#', nullptr},
    {static_cast<KeyboardCode>(VKEY_0 + 4), "Digit4", '4', '$', nullptr},
    {static_cast<KeyboardCode>(VKEY_0 + 5), "Digit5", '5', '%', nullptr},
    {static_cast<KeyboardCode>(VKEY_0 + 6), "Digit6", '6', '^', nullptr},
    {static_cast<KeyboardCode>(VKEY_0 + 7), "Digit7", '7', '&', nullptr},
    {static_cast<KeyboardCode>(VKEY_0 + 8), "Digit8", '8', '*', nullptr},
    {VKEY_9, "Digit9", '9', '(', nullptr},
    {VKEY_OEM_1, "Semicolon", ';', ':', nullptr},
    {VKEY_OEM_PLUS, "Equal", '=', '+', nullptr},
    {VKEY_OEM_COMMA, "Comma", ',', '<', nullptr},
    {VKEY_OEM_MINUS, "Minus", '-', '_', nullptr},
    {VKEY_OEM_PERIOD, "Period", '.', '>', nullptr},
    {VKEY_OEM_2, "Slash", '/', '?', nullptr},
    {VKEY_OEM_3, "Backquote", '`', '~', nullptr},
    {VKEY_OEM_4, "BracketLeft", '[', '{', nullptr},
    {VKEY_OEM_5, "Backslash", '\\', '|', nullptr},
    {VKEY_OEM_6, "BracketRight", ']', '}', nullptr},
    {VKEY_OEM_7, "Quote", '\'', '"', nullptr},
    {VKEY_SPACE, "Space", ' ', ' ', nullptr},
    {VKEY_BACK, "Backspace", 0, 0, "Backspace"},
    {VKEY_TAB, "Tab", 0, 0, "Tab"},
    {VKEY_RETURN, "Enter", 0, 0, "Enter"},
    {VKEY_ESCAPE, "Escape", 0, 0, "Escape"},
    {VKEY_SHIFT, "ShiftLeft", 0, 0, "Shift"},
    {VKEY_CONTROL, "ControlLeft", 0, 0, "Control"},
    {VKEY_MENU, "AltLeft", 0, 0, "Alt"},
    {VKEY_ALTGR, "AltRight", 0, 0, "AltGraph"},
    {VKEY_LWIN, "MetaLeft", 0, 0, "Meta"},
    {VKEY_RWIN, "MetaRight", 0, 0, "Meta"},
    {VKEY_PAUSE, "Pause", 0, 0, "Pause"},
    {VKEY_CAPITAL, "CapsLock", 0, 0, "CapsLock"},
    {VKEY_NUMLOCK, "NumLock", 0, 0, "NumLock"},
    {VKEY_SCROLL, "ScrollLock", 0, 0, "ScrollLock"},
    {VKEY_PRIOR, "PageUp", 0, 0, "PageUp"},
    {VKEY_NEXT, "PageDown", 0, 0, "PageDown"},
    {VKEY_END, "End", 0, 0, "End"},
    {VKEY_HOME, "Home", 0, 0, "Home"},
    {VKEY_LEFT, "ArrowLeft", 0, 0, "ArrowLeft"},
    {VKEY_UP, "ArrowUp", 0, 0, "ArrowUp"},
    {VKEY_RIGHT, "ArrowRight", 0, 0, "ArrowRight"},
    {VKEY_DOWN, "ArrowDown", 0, 0, "ArrowDown"},
    {VKEY_SNAPSHOT, "PrintScreen", 0, 0, "PrintScreen"},
    {VKEY_INSERT, "Insert", 0, 0, "Insert"},
    {VKEY_DELETE, "Delete", 0, 0, "Delete"},
    {VKEY_NUMPAD0, "Numpad0", '0', '0', nullptr},
    {static_cast<KeyboardCode>(VKEY_NUMPAD0 + 1), "Numpad1", '1', '1', nullptr},
    {static_cast<KeyboardCode>(VKEY_NUMPAD0 + 2), "Numpad2", '2', '2', nullptr},
    {static_cast<KeyboardCode>(VKEY_NUMPAD0 + 3), "Numpad3", '3', '3', nullptr},
    {static_cast<KeyboardCode>(VKEY_NUMPAD0 + 4), "Numpad4", '4', '4', nullptr},
    {static_cast<KeyboardCode>(VKEY_NUMPAD0 + 5), "Numpad5", '5', '5', nullptr},
    {static_cast<KeyboardCode>(VKEY_NUMPAD0 + 6), "Numpad6", '6', '6', nullptr},
    {static_cast<KeyboardCode>(VKEY_NUMPAD0 + 7), "Numpad7", '7', '7', nullptr},
    {static_cast<KeyboardCode>(VKEY_NUMPAD0 + 8), "Numpad8", '8', '8', nullptr},
    {VKEY_NUMPAD9, "Numpad9", '9', '9', nullptr},
    {VKEY_MULTIPLY, "NumpadMultiply", '*', '*', nullptr},
    {VKEY_ADD, "NumpadAdd", '+', '+', nullptr},
    {VKEY_SUBTRACT, "NumpadSubtract", '-', '-', nullptr},
    {VKEY_DECIMAL, "NumpadDecimal", '.', '.', nullptr},
    {VKEY_DIVIDE, "NumpadDivide", '/', '/', nullptr},
    {VKEY_F1, "F1", 0, 0, "F1"},
    {static_cast<KeyboardCode>(VKEY_F1 + 1), "F2", 0, 0, "F2"},
    {static_cast<KeyboardCode>(VKEY_F1 + 2), "F3", 0, 0, "F3"},
    {static_cast<KeyboardCode>(VKEY_F1 + 3), "F4", 0, 0, "F4"},
    {static_cast<KeyboardCode>(VKEY_F1 + 4), "F5", 0, 0, "F5"},
    {static_cast<KeyboardCode>(VKEY_F1 + 5), "F6", 0, 0, "F6"},
    {static_cast<KeyboardCode>(VKEY_F1 + 6), "F7", 0, 0, "F7"},
    {static_cast<KeyboardCode>(VKEY_F1 + 7), "F8", 0, 0, "F8"},
    {static_cast<KeyboardCode>(VKEY_F1 + 8), "F9", 0, 0, "F9"},
    {static_cast<KeyboardCode>(VKEY_F1 + 9), "F10", 0, 0, "F10"},
    {static_cast<KeyboardCode>(VKEY_F1 + 10), "F11", 0, 0, "F11"},
    {static_cast<KeyboardCode>(VKEY_F1 + 11), "F12", 0, 0, "F12"},
    {static_cast<KeyboardCode>(VKEY_F1 + 12), "F13", 0, 0, "F13"},
    {static_cast<KeyboardCode>(VKEY_F1 + 13), "F14", 0, 0, "F14"},
    {static_cast<KeyboardCode>(VKEY_F1 + 14), "F15", 0, 0, "F15"},
    {static_cast<KeyboardCode>(VKEY_F1 + 15), "F16", 0, 0, "F16"},
    {static_cast<KeyboardCode>(VKEY_F1 + 16), "F17", 0, 0, "F17"},
    {static_cast<KeyboardCode>(VKEY_F1 + 17), "F18", 0, 0, "F18"},
    {static_cast<KeyboardCode>(VKEY_F1 + 18), "F19", 0, 0, "F19"},
    {static_cast<KeyboardCode>(VKEY_F1 + 19), "F20", 0, 0, "F20"},
    {static_cast<KeyboardCode>(VKEY_F1 + 20), "F21", 0, 0, "F21"},
    {static_cast<KeyboardCode>(VKEY_F1 + 21), "F22", 0, 0, "F22"},
    {static_cast<KeyboardCode>(VKEY_F1 + 22), "F23", 0, 0, "F23"},
    {VKEY_F24, "F24", 0, 0, "F24"},
    {VKEY_VOLUME_MUTE, "AudioVolumeMute", 0, 0, "AudioVolumeMute"},
    {VKEY_VOLUME_DOWN, "AudioVolumeDown", 0, 0, "AudioVolumeDown"},
    {VKEY_VOLUME_UP, "AudioVolumeUp", 0, 0, "AudioVolumeUp"},
    {VKEY_MEDIA_NEXT_TRACK, "MediaTrackNext", 0, 0, "MediaTrackNext"},
    {VKEY_MEDIA_PREV_TRACK, "MediaTrackPrevious", 0, 0, "MediaTrackPrevious"},
    {VKEY_MEDIA_STOP, "MediaStop", 0, 0, "MediaStop"},
    {VKEY_MEDIA_PLAY_PAUSE, "MediaPlayPause", 0, 0, "MediaPlayPause"},
});

// The row for a code, or null for kNone and for numbers past the end of the table. The range test
// matters because DomCode names only kNone: other values come from casts, and a uint16_t can hold
// numbers that have no row. The pointer leads into the constant table, so the caller has nothing
// to free.
const PhysicalKey* KeyOf(DomCode code) {
  size_t index = static_cast<size_t>(code);
  if (code == DomCode::kNone || index >= kPhysicalKeys.size()) return nullptr;
  return &kPhysicalKeys[index];
}

// Appends c as one to four UTF-8 bytes. The high bits of the first byte tell the length; each byte
// after it carries six bits of the character under the prefix 10, highest bits first.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // Two bytes: U+00E9 splits into 0x03 and 0x29, giving 0xC3 0xA9.
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // Three bytes: U+20AC splits into 0x02, 0x02 and 0x2C, giving 0xE2 0x82 0xAC.
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // Four bytes: U+1F600 splits into 0x00, 0x1F, 0x18 and 0x00, giving 0xF0 0x9F 0x98 0x80.
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

// Searches the rows in order and returns the index of the match. VKEY_A is in row 1 and gives
// DomCode 1; VKEY_0 comes after the 26 letters and gives 27. Where a keyboard has two such keys,
// the table has a row for one: VKEY_SHIFT gives ShiftLeft, VKEY_CONTROL gives ControlLeft and
// VKEY_RETURN gives Enter.
DomCode UsLayoutKeyboardCodeToDomCode(KeyboardCode key_code) {
  if (key_code == VKEY_UNKNOWN) return DomCode::kNone;
  // Starts behind row 0, which only holds the place of kNone.
  for (size_t i = 1; i < kPhysicalKeys.size(); ++i) {
    if (kPhysicalKeys[i].key_code == key_code) return static_cast<DomCode>(i);
  }
  return DomCode::kNone;
}

// Shift is the only flag that counts: Digit1 gives '1' without it and '!' with it, whatever other
// modifiers are set. Caps lock has no part in it either, so KeyA without shift is 'a'. Named keys
// such as Enter give the same key with or without shift.
bool DomCodeToUsLayoutDomKey(DomCode code, int32_t event_flags, DomKey* key) {
  const PhysicalKey* physical = KeyOf(code);
  if (!physical) return false;
  // Decided by the name and not by the characters: a named key has 0 for both, and a DomKey made
  // from character 0 would count as no key.
  if (physical->key_name) {
    *key = DomKey::Named(physical->key_name);
  } else {
    *key = DomKey::FromCharacter((event_flags & EF_SHIFT_DOWN) ? physical->shifted : physical->plain);
  }
  return true;
}

std::string DomCodeToCodeString(DomCode code) {
  const PhysicalKey* physical = KeyOf(code);
  // A number past the table gives the same empty string as kNone.
  return physical ? physical->code : "";
}

// A named key returns its name as it is, and a character is encoded. A default DomKey has neither,
// so it passes both tests and the text stays empty.
std::string DomKeyToKeyString(DomKey key) {
  if (key.name()) return key.name();
  std::string text;
  if (key.IsCharacter()) AppendUtf8(key.ToCharacter(), &text);
  return text;
}

}  // namespace ui
