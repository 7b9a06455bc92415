/*
 * Builds the display text of an accelerator from its key code and modifier flags. GetShortcutText
 * asks KeyName for the key first, since without a name there is no text at all, then puts the held
 * modifiers in front of it. The accelerator's shifted character is not consulted, so a key reads
 * by its unshifted name: one parsed from "Alt+!" shows as "Alt+Shift+1".
 */
#include "engine/ui/accelerators/shortcut_text.h"

#include <string_view>

namespace ui {

namespace {

std::string KeyName(KeyboardCode key) {
  const int code = static_cast<int>(key);
  // The codes of letters and digits equal their upper-case ASCII characters, so the code itself is
  // the name: 0x31 gives "1".
  if ((code >= VKEY_A && code <= VKEY_Z) || (code >= VKEY_0 && code <= VKEY_9)) return std::string(1, char(code));
  // Numbered from 1, unlike the numpad keys below: VKEY_F1 + 11 gives "F12", VKEY_NUMPAD0 + 5
  // gives "Num 5".
  if (code >= VKEY_F1 && code <= VKEY_F24) return "F" + std::to_string(code - VKEY_F1 + 1);
  if (code >= VKEY_NUMPAD0 && code <= VKEY_NUMPAD9) return "Num " + std::to_string(code - VKEY_NUMPAD0);
  struct Named {
    KeyboardCode key;
    std::string_view name;
  };
  static constexpr Named kNames[] = {
      {VKEY_BACK, "Backspace"},
      {VKEY_TAB, "Tab"},
      {VKEY_RETURN, "Enter"},
      {VKEY_PAUSE, "Pause"},
      {VKEY_CAPITAL, "Caps Lock"},
      {VKEY_ESCAPE, "Esc"},
      {VKEY_SPACE, "Space"},
      {VKEY_PRIOR, "PgUp"},
      {VKEY_NEXT, "PgDn"},
      {VKEY_END, "End"},
      {VKEY_HOME, "Home"},
      {VKEY_LEFT, "Left"},
      {VKEY_UP, "Up"},
      {VKEY_RIGHT, "Right"},
      {VKEY_DOWN, "Down"},
      {VKEY_SNAPSHOT, "PrtScn"},
      {VKEY_INSERT, "Ins"},
      {VKEY_DELETE, "Del"},
      {VKEY_MULTIPLY, "Num *"},
      {VKEY_ADD, "Num +"},
      {VKEY_SUBTRACT, "Num -"},
      {VKEY_DECIMAL, "Num ."},
      {VKEY_DIVIDE, "Num /"},
      {VKEY_NUMLOCK, "Num Lock"},
      {VKEY_SCROLL, "Scroll Lock"},
      {VKEY_VOLUME_MUTE, "Mute"},
      {VKEY_VOLUME_DOWN, "Volume Down"},
      {VKEY_VOLUME_UP, "Volume Up"},
      {VKEY_MEDIA_NEXT_TRACK, "Next Track"},
      {VKEY_MEDIA_PREV_TRACK, "Previous Track"},
      {VKEY_MEDIA_STOP, "Stop"},
      {VKEY_MEDIA_PLAY_PAUSE, "Play/Pause"},
      {VKEY_OEM_1, ";"},
      {VKEY_OEM_PLUS, "="},
      {VKEY_OEM_COMMA, ","},
      {VKEY_OEM_MINUS, "-"},
      {VKEY_OEM_PERIOD, "."},
      {VKEY_OEM_2, "/"},
      {VKEY_OEM_3, "`"},
      {VKEY_OEM_4, "["},
      {VKEY_OEM_5, "\\"},
      {VKEY_OEM_6, "]"},
      {VKEY_OEM_7, "'"},
  };
  for (const Named& named : kNames) {
    if (named.key == key) return std::string(named.name);
  }
  // VKEY_UNKNOWN and the modifier keys, such as VKEY_SHIFT, end here; the empty name makes
  // GetShortcutText return an empty text.
  return {};
}

}  // namespace

std::u16string GetShortcutText(const Accelerator& accelerator) {
  const std::string key = KeyName(accelerator.key_code());
  if (key.empty()) return {};
  std::string text;
  struct Modifier {
    int flag;
    std::string_view name;
  };
  // The row order is the order in the text, whatever the values of the flags. Modifier bits
  // without a row here are ignored.
  static constexpr Modifier kModifiers[] = {{EF_CONTROL_DOWN, "Ctrl+"},
                                            {EF_ALT_DOWN, "Alt+"},
                                            {EF_SHIFT_DOWN, "Shift+"},
                                            {EF_COMMAND_DOWN, "Win+"},
                                            {EF_ALTGR_DOWN, "AltGr+"}};
  for (const Modifier& modifier : kModifiers) {
    if (accelerator.modifiers() & modifier.flag) text += modifier.name;
  }
  text += key;
  // Every name above is ASCII.
  return std::u16string(text.begin(), text.end());
}

}  // namespace ui
