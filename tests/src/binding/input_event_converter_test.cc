// Synthetic input from script dictionaries, keyboard events back to script, and accelerators from their text.

#include "src/binding/input_event_converter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/base/strings/string_util.h"
#include "engine/content/common/input/input_event.h"
#include "engine/ui/events/event_constants.h"
#include "src/binding/accelerator_converter.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/log_capture.h"

namespace binding {
namespace {

using content::InputEvent;
using InputEventConverterTest = testing_support::BindingTest;

// A type's place in the name table is its value plus one, because the values start at -1. The loop
// sends each type to script as its name and reads the upper-cased name back, which ties the table,
// the writer and the reader to the same order.
TEST_F(InputEventConverterTest, TypeNamesHaveTheirLengthsAndMatchInAnyCase) {
  // One length for each of the 43 names in table order. A name that is misspelt by a dropped or
  // added letter, or an entry that moves next to one of another length, shows up here.
  const size_t lengths[] = {9,  9,  7,  9,  10, 10, 11, 10, 10, 7,  5,  4, 18, 16, 19, 17, 18, 17, 15, 18, 12, 14,
                            16, 10, 16, 17, 16, 14, 19, 21, 16, 10, 10, 9, 8,  11, 18, 11, 9,  11, 16, 13, 21};
  std::set<std::string> lower_case;
  for (size_t i = 0; i < InputEventTypeNames.size(); ++i) {
    EXPECT_EQ(InputEventTypeNames[i].size(), lengths[i]) << InputEventTypeNames[i];
    lower_case.insert(base::ToLowerASCII(InputEventTypeNames[i]));
    SetGlobal("name", ConvertToScript(isolate(), static_cast<InputEvent::Type>(static_cast<int>(i) - 1)));
    InputEvent::Type type = InputEvent::kMouseUp;
    std::string shouted = base::ToUpperASCII(InputEventTypeNames[i]);
    ASSERT_TRUE(ConvertFromScript(isolate(), Run("name.toUpperCase()").ToLocalChecked(), &type)) << shouted;
    EXPECT_EQ(type, static_cast<int>(i) - 1) << shouted;
  }
  // Matching ignores case, so two names that differ in case alone would be ambiguous. The set
  // holds lower-cased names and keeps 43 entries if none of them collide.
  EXPECT_EQ(lower_case.size(), 43u);
  // Case is the one freedom a name has: spaces and hyphens are not stripped, and values that are
  // not strings are refused. The type set before the call must survive a refusal.
  for (const char* source : {"' keyDown'", "'keyDown '", "'key-down'", "7", "null"}) {
    InputEvent::Type type = InputEvent::kMouseUp;
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &type)) << source;
    EXPECT_EQ(type, InputEvent::kMouseUp) << source;
  }
  EXPECT_EQ(GetInputEventType(isolate(), Run("({ type: 'KEYUP' })").ToLocalChecked()), InputEvent::kKeyUp);
  EXPECT_EQ(GetInputEventType(isolate(), Run("({ modifiers: [] })").ToLocalChecked()), -1);
  // The type has to be the object's own property. One inherited from the prototype counts as
  // missing and gives -1, like the object above that has no type.
  EXPECT_EQ(GetInputEventType(isolate(), Run("Object.create({ type: 'keyUp' })").ToLocalChecked()), -1);
}

// Covers the fields that all events share. Each event starts as a mouseUp with kIsRight, so a
// field that the conversion leaves alone is told apart from one it writes. A modifier list is
// taken whole or not at all: in ['shift', 'hyper'] the unknown name also discards the shift, and
// the old modifiers stay while the conversion still succeeds.
TEST_F(InputEventConverterTest, CommonFields) {
  struct Case {
    const char* source;
    bool converts;
    int32_t type;
    int32_t modifiers;  // the event started with kIsRight
  } cases[] = {
      {"({ type: 'mouseMove' })", true, InputEvent::kMouseMove, InputEvent::kIsRight},
      {"({ type: 'undefined' })", true, InputEvent::kUndefined, InputEvent::kIsRight},
      {"({ type: 'char', modifiers: ['Shift', 'CTRL', 'cmd'] })", true, InputEvent::kChar,
       InputEvent::kShiftKey | InputEvent::kControlKey | InputEvent::kMetaKey},
      {"({ type: 'char', modifiers: [] })", true, InputEvent::kChar, 0},  // an empty list clears them
      {"({ type: 'char', modifiers: 'shift' })", true, InputEvent::kChar, InputEvent::kIsRight},
      {"({ type: 'char', modifiers: ['shift', 'hyper'] })", true, InputEvent::kChar, InputEvent::kIsRight},
      {"({ type: 'char', modifiers: ['shift', 5] })", true, InputEvent::kChar, InputEvent::kIsRight},
      {"({ modifiers: ['shift'] })", false, InputEvent::kMouseUp, InputEvent::kIsRight},
      {"({ type: 'mouse' })", false, InputEvent::kMouseUp, InputEvent::kIsRight},
      {"'mouseMove'", false, InputEvent::kMouseUp, InputEvent::kIsRight},
  };
  for (const Case& c : cases) {
    InputEvent event;
    event.type = InputEvent::kMouseUp;
    event.modifiers = InputEvent::kIsRight;
    EXPECT_EQ(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &event), c.converts) << c.source;
    EXPECT_EQ(event.type, c.type) << c.source;
    EXPECT_EQ(event.modifiers, c.modifiers) << c.source;
    // The time stamp is set by a successful conversion and stays null after a refused one.
    EXPECT_EQ(event.time_stamp.is_null(), !c.converts) << c.source;
  }
}

TEST_F(InputEventConverterTest, WrittenEventsNameOnlyThePrimaryModifiers) {
  InputEvent event;
  event.type = InputEvent::kMouseDown;
  // The three named bits add up to 2057, and 1 << 13 adds 8192, which gives the 10249 expected
  // below. The extra bit has no name in the modifiers list but is still present in inputFlags.
  event.modifiers = InputEvent::kShiftKey | InputEvent::kMetaKey | InputEvent::kIsLeft | (1 << 13);
  SetGlobal("written", ConvertToScript(isolate(), event));
  EXPECT_EQ(RunToString("JSON.stringify(written)"),
            R"({"type":"mouseDown","modifiers":["left","meta","shift"],"inputFlags":10249})");
}

TEST_F(InputEventConverterTest, MouseAndWheelEvents) {
  content::MouseEvent mouse;
  // Set beforehand to show that a movement missing from the dictionary leaves the field as it was.
  mouse.movement_x = 7;
  ASSERT_TRUE(ConvertFromScript(
      isolate(),
      Run("({ type: 'mouseDown', x: 1.5, y: 2, button: 'Right', globalX: 3, clickCount: 2 })").ToLocalChecked(),
      &mouse));
  EXPECT_EQ(mouse.x, 1.5f);
  EXPECT_EQ(mouse.y, 2.0f);
  EXPECT_EQ(mouse.button, content::MouseEvent::Button::kRight);
  EXPECT_EQ(mouse.screen_x, 3.0f);
  EXPECT_EQ(mouse.screen_y, 0.0f);
  EXPECT_EQ(mouse.movement_x, 7);  // absent: unchanged
  EXPECT_EQ(mouse.click_count, 2);

  // Starting from kMiddle shows that the unknown name 'back' really sets kLeft, rather than
  // leaving the button of the earlier event in place.
  mouse.button = content::MouseEvent::Button::kMiddle;
  ASSERT_TRUE(
      ConvertFromScript(isolate(), Run("({ type: 'mouseUp', x: 0, y: 0, button: 'back' })").ToLocalChecked(), &mouse));
  EXPECT_EQ(mouse.button, content::MouseEvent::Button::kLeft);
  // A mouse event needs a type and both coordinates, and a coordinate must be a number: the string
  // '1' is not converted.
  for (const char* source : {"({ type: 'mouseUp', x: 1 })", "({ type: 'mouseUp', y: 1 })",
                             "({ type: 'mouseUp', x: '1', y: 1 })", "({ x: 1, y: 1 })"}) {
    content::MouseEvent refused;
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &refused)) << source;
  }

  // Precise deltas select kPrecisePixel, and canScroll: false selects kPage. The last case also
  // loses its control modifier but keeps shift, while the first case, which leaves canScroll out,
  // keeps control.
  struct WheelCase {
    const char* source;
    int32_t delta_units;
    int32_t modifiers;
  } wheel_cases[] = {
      {"({ type: 'mouseWheel', x: 0, y: 0, modifiers: ['control'] })", content::MouseWheelEvent::kPixel,
       InputEvent::kControlKey},
      {"({ type: 'mouseWheel', x: 0, y: 0, hasPreciseScrollingDeltas: true })", content::MouseWheelEvent::kPrecisePixel,
       0},
      {"({ type: 'mouseWheel', x: 0, y: 0, canScroll: false, modifiers: ['control', 'shift'] })",
       content::MouseWheelEvent::kPage, InputEvent::kShiftKey},
  };
  for (const WheelCase& c : wheel_cases) {
    content::MouseWheelEvent wheel;
    ASSERT_TRUE(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &wheel)) << c.source;
    EXPECT_EQ(wheel.delta_units, c.delta_units) << c.source;
    EXPECT_EQ(wheel.modifiers, c.modifiers) << c.source;
  }
  // The horizontal and vertical acceleration ratios are independent: giving 2 for x leaves y at 1.
  content::MouseWheelEvent wheel;
  ASSERT_TRUE(ConvertFromScript(
      isolate(),
      Run("({ type: 'mouseWheel', x: 0, y: 0, deltaX: -3, wheelTicksY: 1, accelerationRatioX: 2 })").ToLocalChecked(),
      &wheel));
  EXPECT_EQ(wheel.delta_x, -3.0f);
  EXPECT_EQ(wheel.wheel_ticks_y, 1.0f);
  EXPECT_EQ(wheel.acceleration_ratio_x, 2.0f);
  EXPECT_EQ(wheel.acceleration_ratio_y, 1.0f);
}

// Follows one key name into the key code, the shift flag, the typed text and the DOM key and code.
// Text is filled in for rawKeyDown and char but stays empty for keyDown and keyUp. A capital
// letter does not imply shift, so 'A' types "A" while its DOM key is "a"; a symbol such as '!'
// does, becoming key 49 with shift added.
TEST_F(InputEventConverterTest, KeyboardEventsFromKeyNames) {
  struct Case {
    const char* source;
    int key_code;
    bool shift;
    const char16_t* text;  // of the event
    const char* key;       // DOM key text
    const char* code;      // DOM code text
  } cases[] = {
      {"({ type: 'rawKeyDown', keyCode: 'A' })", 65, false, u"A", "a", "KeyA"},
      {"({ type: 'char', keyCode: 'a', modifiers: ['shift'] })", 65, true, u"a", "A", "KeyA"},
      {"({ type: 'char', keyCode: '!' })", 49, true, u"!", "!", "Digit1"},
      {"({ type: 'char', keyCode: 'Enter' })", 13, false, u"\r", "Enter", "Enter"},
      {"({ type: 'char', keyCode: 'Tab' })", 9, false, u"\t", "Tab", "Tab"},
      {"({ type: 'rawKeyDown', keyCode: 'Backspace' })", 8, false, u"\b", "Backspace", "Backspace"},
      {"({ type: 'char', keyCode: 'Escape' })", 27, false, u"\x1b", "Escape", "Escape"},
      {"({ type: 'char', keyCode: 'F1' })", 112, false, u"", "F1", "F1"},
      {"({ type: 'char', keyCode: 'PageDown' })", 34, false, u"", "PageDown", "PageDown"},
      {"({ type: 'char', keyCode: 'Space' })", 32, false, u" ", " ", "Space"},
      {"({ type: 'char', keyCode: 'Plus' })", 187, true, u"+", "+", "Equal"},
      {"({ type: 'char', keyCode: 'num7' })", 103, false, u"7", "7", "Numpad7"},
      // A text that names no key still types itself, cut to three units.
      {"({ type: 'char', keyCode: '\\u00e9' })", 0, false, u"\u00e9", "", ""},
      {"({ type: 'char', keyCode: 'hello' })", 0, false, u"hel", "", ""},
      {"({ type: 'keyDown', keyCode: 'a' })", 65, false, u"", "a", "KeyA"},
      {"({ type: 'keyUp', keyCode: 'Enter' })", 13, false, u"", "Enter", "Enter"},
  };
  for (const Case& c : cases) {
    content::KeyboardEvent event;
    ASSERT_TRUE(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &event)) << c.source;
    EXPECT_EQ(event.windows_key_code, c.key_code) << c.source;
    EXPECT_EQ((event.modifiers & InputEvent::kShiftKey) != 0, c.shift) << c.source;
    // Building the string from the array reads up to the first zero unit, so this compares the
    // text without its padding.
    EXPECT_EQ(std::u16string(event.text), c.text) << c.source;
    EXPECT_EQ(std::u16string(event.unmodified_text), c.text) << c.source;
    // The fourth unit has to stay zero as the terminator. 'hello' fills the three units before it
    // with "hel", and that is the longest text an event can hold.
    EXPECT_EQ(event.text[3], u'\0') << c.source;
    EXPECT_EQ(ui::DomKeyToKeyString(event.dom_key), c.key) << c.source;
    EXPECT_EQ(ui::DomCodeToCodeString(event.dom_code), c.code) << c.source;
  }
  // The key must be given by name: a numeric keyCode such as 65 is refused, just like a missing
  // keyCode or a missing type.
  for (const char* source : {"({ type: 'keyDown' })", "({ type: 'keyDown', keyCode: 65 })", "({ keyCode: 'a' })"}) {
    content::KeyboardEvent event;
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &event)) << source;
  }
}

TEST_F(InputEventConverterTest, AnUnknownKeyNameWarnsOnceAndStillConverts) {
  testing_support::LogCapture log;
  content::KeyboardEvent event;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("({ type: 'char', keyCode: '\\u00e9' })").ToLocalChecked(), &event));
  EXPECT_EQ(event.windows_key_code, 0);
  // Exactly one message is expected, and the key appears in it as UTF-8: U+00E9 is the two bytes
  // C3 A9.
  EXPECT_EQ(log.messages(), std::vector<std::string>{"No key code found for key: \xC3\xA9"});
}

// Modifier names come back in their canonical lower-case form, so 'ctrl' returns as "control" and
// 'isAutoRepeat' as "isautorepeat". The three modifiers together make the inputFlags value 2082.
// skipIfUnhandled is read into the native event but is not among the written properties.
TEST_F(InputEventConverterTest, KeyboardEventsWrittenBack) {
  content::NativeKeyboardEvent event;
  ASSERT_TRUE(ConvertFromScript(
      isolate(),
      Run("({ type: 'keyDown', keyCode: 'z', modifiers: ['ctrl', 'isAutoRepeat', 'left'], skipIfUnhandled: true })")
          .ToLocalChecked(),
      &event));
  EXPECT_TRUE(event.skip_if_unhandled);
  SetGlobal("written", ConvertToScript(isolate(), event));
  EXPECT_EQ(RunToString("JSON.stringify(written)"),
            R"({"type":"keyDown","key":"z","code":"KeyZ","isAutoRepeat":true,"isComposing":false,"shift":false,)"
            R"("control":true,"alt":false,"meta":false,"location":1,"inputFlags":2082,)"
            R"("modifiers":["control","isautorepeat","left"]})");

  // The location follows from the modifiers in a fixed order of precedence: the keypad bit gives 3
  // even beside kIsLeft, then left gives 1 even beside kIsRight, then right gives 2, and with none
  // of them it is 0.
  struct LocationCase {
    int32_t modifiers;
    int location;
  } locations[] = {{InputEvent::kIsKeyPad | InputEvent::kIsLeft, 3},
                   {InputEvent::kIsLeft | InputEvent::kIsRight, 1},
                   {InputEvent::kIsRight, 2},
                   {0, 0}};
  for (const LocationCase& c : locations) {
    content::KeyboardEvent key;
    key.type = InputEvent::kKeyUp;
    key.modifiers = c.modifiers;
    // Through the generic writer: keyboard types take the keyboard form.
    SetGlobal("written", ConvertToScript(isolate(), static_cast<const InputEvent&>(key)));
    EXPECT_EQ(RunToNumber("written.location"), c.location) << c.modifiers;
    // No key was set on this event, so key and code are written as empty strings. A missing
    // property would show up as "undefined" in the joined text.
    EXPECT_EQ(RunToString("written.type + written.key + '|' + written.code"), "keyUp|") << c.modifiers;
  }
}

// The expected flags take CommandOrControl to mean Control. A text needs a key as well as
// modifiers, so 'Ctrl+Shift' is refused.
TEST_F(InputEventConverterTest, AcceleratorsFromTheirText) {
  ui::Accelerator accelerator;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("'CommandOrControl+Shift+K'").ToLocalChecked(), &accelerator));
  EXPECT_EQ(accelerator, ui::Accelerator(static_cast<ui::KeyboardCode>('K'), ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN));
  testing_support::LogCapture log;
  for (const char* source : {"'Ctrl+Shift'", "''", "42", "null", "({ key: 'K' })"}) {
    // A recognizable accelerator, so that a refused conversion that still wrote to its output
    // would be noticed.
    ui::Accelerator untouched(ui::VKEY_F1, 0);
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &untouched)) << source;
    EXPECT_EQ(untouched, ui::Accelerator(ui::VKEY_F1, 0)) << source;
  }
}

// The screen type matches in any case, and each dictionary fills the matching fields of the
// parameters. A nested size that is incomplete is skipped without failing the whole conversion.
TEST_F(InputEventConverterTest, DeviceEmulation) {
  content::DeviceEmulationParams params;
  ASSERT_TRUE(ConvertFromScript(isolate(),
                                Run("({ screenPosition: 'MOBILE', screenSize: { width: 360, height: 640 }, "
                                    "viewPosition: { x: 1, y: 2 }, deviceScaleFactor: 2, viewSize: { width: 1 }, "
                                    "scale: 0.5 })")
                                    .ToLocalChecked(),
                                &params));
  EXPECT_EQ(params.screen_type, content::DeviceEmulationParams::ScreenType::kMobile);
  EXPECT_EQ(params.screen_size, gfx::Size(360, 640));
  EXPECT_EQ(params.view_position, gfx::Point(1, 2));
  EXPECT_EQ(params.device_scale_factor, 2.0f);
  EXPECT_EQ(params.view_size, gfx::Size());  // a size without its height is ignored
  EXPECT_EQ(params.scale, 0.5f);

  ASSERT_TRUE(ConvertFromScript(isolate(), Run("({ screenPosition: 'Desktop' })").ToLocalChecked(), &params));
  EXPECT_EQ(params.screen_type, content::DeviceEmulationParams::ScreenType::kDesktop);
  // A screenPosition that is not a string does not fail the conversion, unlike the unknown strings
  // below.
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("({ screenPosition: 3 })").ToLocalChecked(), &params));
  // An unknown name refuses the whole dictionary. The leading space in ' mobile' is significant,
  // and a bare string is no substitute for an object.
  for (const char* source : {"({ screenPosition: 'tablet' })", "({ screenPosition: ' mobile' })", "'mobile'"}) {
    content::DeviceEmulationParams refused;
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &refused)) << source;
  }
}

}  // namespace
}  // namespace binding
