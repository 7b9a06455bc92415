/*
 * Numbers the keys for the table in dom_us_layout.cc, which pairs these values with physical keys
 * and the characters they type.
 */
#pragma once

// Key codes: the Windows virtual-key codes, on every platform.

#include <cstdint>

namespace ui {

// Letters, digits, numpad digits and function keys are given by the two ends of their run. A key
// in between is an offset from the first, cast back because the sum is an integer: VKEY_A + 2 =
// 0x43 is the C key.
enum KeyboardCode : uint16_t {
  VKEY_UNKNOWN = 0,
  VKEY_BACK = 0x08,
  VKEY_TAB = 0x09,
  VKEY_RETURN = 0x0D,
  VKEY_SHIFT = 0x10,
  VKEY_CONTROL = 0x11,
  VKEY_MENU = 0x12,  // alt
  VKEY_PAUSE = 0x13,
  VKEY_CAPITAL = 0x14,
  VKEY_ESCAPE = 0x1B,
  VKEY_SPACE = 0x20,
  VKEY_PRIOR = 0x21,  // page up
  VKEY_NEXT = 0x22,   // page down
  VKEY_END = 0x23,
  VKEY_HOME = 0x24,
  VKEY_LEFT = 0x25,
  VKEY_UP = 0x26,
  VKEY_RIGHT = 0x27,
  VKEY_DOWN = 0x28,
  VKEY_SNAPSHOT = 0x2C,  // print screen
  VKEY_INSERT = 0x2D,
  VKEY_DELETE = 0x2E,
  VKEY_0 = 0x30,
  VKEY_9 = 0x39,
  VKEY_A = 0x41,
  VKEY_Z = 0x5A,
  VKEY_LWIN = 0x5B,
  VKEY_RWIN = 0x5C,
  VKEY_NUMPAD0 = 0x60,
  VKEY_NUMPAD9 = 0x69,
  VKEY_MULTIPLY = 0x6A,
  VKEY_ADD = 0x6B,
  // Not VKEY_ADD + 1: 0x6C has no name here.
  VKEY_SUBTRACT = 0x6D,
  VKEY_DECIMAL = 0x6E,
  VKEY_DIVIDE = 0x6F,
  VKEY_F1 = 0x70,
  // 0x70 + 23, the end of an unbroken run: F5 is VKEY_F1 + 4 = 0x74.
  VKEY_F24 = 0x87,
  VKEY_NUMLOCK = 0x90,
  VKEY_SCROLL = 0x91,
  VKEY_VOLUME_MUTE = 0xAD,
  VKEY_VOLUME_DOWN = 0xAE,
  VKEY_VOLUME_UP = 0xAF,
  VKEY_MEDIA_NEXT_TRACK = 0xB0,
  VKEY_MEDIA_PREV_TRACK = 0xB1,
  VKEY_MEDIA_STOP = 0xB2,
  VKEY_MEDIA_PLAY_PAUSE = 0xB3,
  VKEY_OEM_1 = 0xBA,       // ; :
  VKEY_OEM_PLUS = 0xBB,    // = +
  VKEY_OEM_COMMA = 0xBC,   // , <
  VKEY_OEM_MINUS = 0xBD,   // - _
  VKEY_OEM_PERIOD = 0xBE,  // . >
  VKEY_OEM_2 = 0xBF,       // / ?
  VKEY_OEM_3 = 0xC0,       // ` ~
  VKEY_OEM_4 = 0xDB,       // [ {
  VKEY_OEM_5 = 0xDC,       // \ |
  VKEY_OEM_6 = 0xDD,       // ] }
  VKEY_OEM_7 = 0xDE,       // ' "
  VKEY_ALTGR = 0xE1,
};

}  // namespace ui
