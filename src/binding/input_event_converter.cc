/*
 * Reads script objects into input event structs and device emulation parameters, and writes events
 * back as objects. The readers are layered: the base event reader sets type, modifiers and time,
 * the mouse and keyboard readers call it first, and the wheel and native keyboard readers build on
 * those. Each layer converts the same script value again and adds its own fields. Since a base
 * layer writes before a later one can fail, an event may be partly filled when a reader returns
 * false. Names and flags are matched through the constant tables, which both directions share.
 */
#include "src/binding/input_event_converter.h"

#include <string>
#include <string_view>

#include "engine/base/strings/string_util.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/ui/accelerators/key_code_from_string.h"
#include "engine/ui/events/event_constants.h"
#include "src/binding/dictionary.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/required_property.h"

namespace binding {

using content::InputEvent;

// Position is meaning here: the entry at index i names the type with value i - 1, so "undefined"
// is -1, "mouseDown" is 0 and "char" is 10. The order must follow the enum, and inserting a name
// in the middle shifts all later ones.
const std::array<std::string_view, 43> InputEventTypeNames{
    "undefined",
    "mouseDown",
    "mouseUp",
    "mouseMove",
    "mouseEnter",
    "mouseLeave",
    "contextMenu",
    "mouseWheel",
    "rawKeyDown",
    "keyDown",
    "keyUp",
    "char",
    "gestureScrollBegin",
    "gestureScrollEnd",
    "gestureScrollUpdate",
    "gestureFlingStart",
    "gestureFlingCancel",
    "gesturePinchBegin",
    "gesturePinchEnd",
    "gesturePinchUpdate",
    "gestureBegin",
    "gestureTapDown",
    "gestureShowPress",
    "gestureTap",
    "gestureTapCancel",
    "gestureShortPress",
    "gestureLongPress",
    "gestureLongTap",
    "gestureTwoFingerTap",
    "gestureTapUnconfirmed",
    "gestureDoubleTap",
    "gestureEnd",
    "touchStart",
    "touchMove",
    "touchEnd",
    "touchCancel",
    "touchScrollStarted",
    "pointerDown",
    "pointerUp",
    "pointerMove",
    "pointerRawUpdate",
    "pointerCancel",
    "pointerCausedUaAction",
};

// Used in both directions: reading looks names up here, and ModifierNamesOf writes these
// spellings. Names are lower case because lookups pass LowerCaseAscii. One name per flag keeps the
// written list free of duplicates.
constexpr std::array<EnumNameEntry, 13> PrimaryModifierNames{{
    EnumName("alt", InputEvent::kAltKey),
    EnumName("capslock", InputEvent::kCapsLockOn),
    EnumName("control", InputEvent::kControlKey),
    EnumName("isautorepeat", InputEvent::kIsAutoRepeat),
    EnumName("iskeypad", InputEvent::kIsKeyPad),
    EnumName("left", InputEvent::kIsLeft),
    EnumName("leftbuttondown", InputEvent::kLeftButtonDown),
    EnumName("meta", InputEvent::kMetaKey),
    EnumName("middlebuttondown", InputEvent::kMiddleButtonDown),
    EnumName("numlock", InputEvent::kNumLockOn),
    EnumName("right", InputEvent::kIsRight),
    EnumName("rightbuttondown", InputEvent::kRightButtonDown),
    EnumName("shift", InputEvent::kShiftKey),
}};
// A name added out of order stops the build here.
static_assert(IsSortedByName(PrimaryModifierNames));

// Aliases that are accepted on reading and never written, so "cmd" comes back as "meta" and "ctrl"
// as "control". Putting them in the primary table would make one flag produce several names.
constexpr std::array<EnumNameEntry, 3> SecondaryModifierNames{{
    EnumName("cmd", InputEvent::kMetaKey),
    EnumName("command", InputEvent::kMetaKey),
    EnumName("ctrl", InputEvent::kControlKey),
}};
static_assert(IsSortedByName(SecondaryModifierNames));

// The enumerators are cast because the table entries hold plain integers.
constexpr std::array<EnumNameEntry, 3> MouseButtonNames{{
    EnumName("left", static_cast<int32_t>(content::MouseEvent::Button::kLeft)),
    EnumName("middle", static_cast<int32_t>(content::MouseEvent::Button::kMiddle)),
    EnumName("right", static_cast<int32_t>(content::MouseEvent::Button::kRight)),
}};
static_assert(IsSortedByName(MouseButtonNames));

namespace {

// The names of the primary modifiers that share a bit with `modifiers`, in table order.
std::vector<std::string_view> ModifierNamesOf(int32_t modifiers) {
  std::vector<std::string_view> names;
  for (const EnumNameEntry& entry : PrimaryModifierNames) {
    // With the shift and alt flags set, the result is "alt", "shift". A flag without a table
    // entry, such as kIsComposing, yields no name.
    if (entry.value & modifiers) names.push_back(entry.text());
  }
  return names;
}

// What a named key that types no character types: its control character, or nothing.
std::u16string ControlTextOf(const ui::DomKey& key) {
  // The name can be null, and building a string_view from a null pointer is undefined.
  std::string_view name = key.name() ? key.name() : "";
  if (name == "Backspace") return u"\b";
  if (name == "Tab") return u"\t";
  if (name == "Enter") return u"\r";
  if (name == "Escape") return u"\x1b";
  return u"";
}

// The text of a raw-key-down or character event made from the key-code string `key_text`.
std::u16string TypedText(const std::u16string& key_text, const ui::DomKey& key) {
  // Text of one UTF-16 unit is taken as typed, so "a" stays "a" whatever the key is. Longer text
  // is treated as a key name: with a key named "Enter" it becomes a carriage return, and with a
  // named key that has no control character it becomes empty. When the key is invalid or its
  // character string is empty, the original text is returned.
  if (key_text.size() >= 2 && key.is_valid()) {
    if (!key.IsCharacter()) return ControlTextOf(key);
    std::u16string character = base::UTF8ToUTF16(ui::DomKeyToKeyString(key));
    if (!character.empty()) return character;
  }
  return key_text;
}

v8::Local<v8::Value> WriteKeyboardEvent(v8::Isolate* isolate, const content::KeyboardEvent& event) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  // The keypad flag is tested first, so an event with both the keypad and the left flag reports 3.
  // With none of the three flags the location stays 0.
  int32_t location = 0;
  if (event.modifiers & InputEvent::kIsKeyPad) {
    location = 3;
  } else if (event.modifiers & InputEvent::kIsLeft) {
    location = 1;
  } else if (event.modifiers & InputEvent::kIsRight) {
    location = 2;
  }
  // The chain stops at the first property that cannot be set, and the caller then gets an empty
  // handle, not a partial object. The flags appear three ways: as booleans, as the raw inputFlags
  // number and as the list of names.
  bool written = SetRequiredProperty(dict, "type", static_cast<InputEvent::Type>(event.type)) &&
                 SetRequiredProperty(dict, "key", std::string_view(ui::DomKeyToKeyString(event.dom_key))) &&
                 SetRequiredProperty(dict, "code", std::string_view(ui::DomCodeToCodeString(event.dom_code))) &&
                 SetRequiredProperty(dict, "isAutoRepeat", (event.modifiers & InputEvent::kIsAutoRepeat) != 0) &&
                 SetRequiredProperty(dict, "isComposing", (event.modifiers & InputEvent::kIsComposing) != 0) &&
                 SetRequiredProperty(dict, "shift", (event.modifiers & InputEvent::kShiftKey) != 0) &&
                 SetRequiredProperty(dict, "control", (event.modifiers & InputEvent::kControlKey) != 0) &&
                 SetRequiredProperty(dict, "alt", (event.modifiers & InputEvent::kAltKey) != 0) &&
                 SetRequiredProperty(dict, "meta", (event.modifiers & InputEvent::kMetaKey) != 0) &&
                 SetRequiredProperty(dict, "location", location) &&
                 SetRequiredProperty(dict, "inputFlags", event.modifiers) &&
                 SetRequiredProperty(dict, "modifiers", ModifierNamesOf(event.modifiers));
  if (!written) return {};
  return scope.Escape(dict.GetHandle());
}

}  // namespace

int32_t GetInputEventType(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  Dictionary dict;
  InputEvent::Type type = InputEvent::kUndefined;
  // An unreadable object, a missing type and the literal name "undefined" all give kUndefined, so
  // a caller cannot tell them apart.
  if (!ConvertFromScript(isolate, value, &dict) || !dict.Get("type", &type)) return InputEvent::kUndefined;
  return type;
}

v8::Local<v8::Value> Converter<InputEvent::Type>::ToScript(v8::Isolate* isolate, InputEvent::Type type) {
  // Shifts the value to its table index: 10 becomes 11, which is "char". A value outside the
  // table, such as 42 with its index of 43, falls back to index 0 and is written as "undefined".
  int32_t index = static_cast<int32_t>(type) + 1;
  if (index < 0 || index >= static_cast<int32_t>(InputEventTypeNames.size())) index = 0;
  return Converter<std::string_view>::ToScript(isolate, InputEventTypeNames[static_cast<size_t>(index)]);
}

bool Converter<InputEvent::Type>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, InputEvent::Type* out) {
  std::string text;
  if (!Converter<std::string>::FromScript(isolate, value, &text)) return false;
  // The inverse mapping: "MOUSEDOWN" matches index 1 and gives type 0. "undefined" is an accepted
  // name and gives -1 with a true result, while an unknown name leaves the output unchanged.
  for (size_t i = 0; i < InputEventTypeNames.size(); ++i) {
    if (base::EqualsCaseInsensitiveASCII(text, InputEventTypeNames[i])) {
      *out = static_cast<InputEvent::Type>(static_cast<int32_t>(i) - 1);
      return true;
    }
  }
  return false;
}

bool Converter<ModifierList>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, ModifierList* out) {
  return gin::ListFromArray(
      isolate, value, &out->flag_sets, [](v8::Isolate* isolate, v8::Local<v8::Value> element, int32_t* flags) {
        // The primary table is tried before the aliases. Each element gets its own flag value,
        // which the event reader later combines; a name in neither table makes this callback
        // return false.
        return LookupEnumByName(isolate, element, PrimaryModifierNames, flags, LowerCaseAscii()) ||
               LookupEnumByName(isolate, element, SecondaryModifierNames, flags, LowerCaseAscii());
      });
}

v8::Local<v8::Value> Converter<InputEvent>::ToScript(v8::Isolate* isolate, const InputEvent& event) {
  // The type alone decides the downcast, so an event with a keyboard type must really be a
  // KeyboardEvent. Other events get just the three common properties below, without coordinates or
  // deltas.
  if (InputEvent::IsKeyboardEventType(event.type)) {
    return WriteKeyboardEvent(isolate, static_cast<const content::KeyboardEvent&>(event));
  }
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  if (!SetRequiredProperty(dict, "type", static_cast<InputEvent::Type>(event.type)) ||
      !SetRequiredProperty(dict, "modifiers", ModifierNamesOf(event.modifiers)) ||
      !SetRequiredProperty(dict, "inputFlags", event.modifiers)) {
    return {};
  }
  return scope.Escape(dict.GetHandle());
}

bool Converter<InputEvent>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, InputEvent* out) {
  Dictionary dict;
  InputEvent::Type type = InputEvent::kUndefined;
  if (!ConvertFromScript(isolate, value, &dict) || !dict.Get("type", &type)) return false;
  out->type = type;
  ModifierList modifiers;
  // A list that can be read replaces the old flags, so an empty list clears them. When it is
  // absent or cannot be read, the flags already in the event stay.
  if (dict.Get("modifiers", &modifiers)) {
    out->modifiers = 0;
    for (int32_t flags : modifiers.flag_sets) out->modifiers |= flags;
  }
  // The event is stamped with the time of conversion; nothing is read from the script object for
  // it.
  out->time_stamp = base::TimeTicks::Now();
  return true;
}

bool Converter<content::MouseEvent>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                content::MouseEvent* out) {
  Dictionary dict;
  if (!ConvertFromScript(isolate, value, &dict) || !Converter<InputEvent>::FromScript(isolate, value, out)) {
    return false;
  }
  // Both coordinates are required. By this point the base reader has already written type,
  // modifiers and time.
  if (!dict.Get("x", &out->x) || !dict.Get("y", &out->y)) return false;
  v8::Local<v8::Value> button;
  // Left is the default, set before the lookup because the lookup's result is ignored and a wrong
  // button name does not fail the read.
  out->button = content::MouseEvent::Button::kLeft;
  if (dict.Get("button", &button)) LookupEnumByName(isolate, button, MouseButtonNames, &out->button, LowerCaseAscii());
  // The screen position starts from 0 instead of a value left in the event. The movement and click
  // count below get no such reset.
  out->screen_x = 0;
  out->screen_y = 0;
  dict.Get("globalX", &out->screen_x);
  dict.Get("globalY", &out->screen_y);
  dict.Get("movementX", &out->movement_x);
  dict.Get("movementY", &out->movement_y);
  dict.Get("clickCount", &out->click_count);
  return true;
}

bool Converter<content::MouseWheelEvent>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                     content::MouseWheelEvent* out) {
  Dictionary dict;
  // The mouse reader must run first: it sets the modifiers that the canScroll step below changes.
  if (!ConvertFromScript(isolate, value, &dict) || !Converter<content::MouseEvent>::FromScript(isolate, value, out)) {
    return false;
  }
  dict.Get("deltaX", &out->delta_x);
  dict.Get("deltaY", &out->delta_y);
  dict.Get("wheelTicksX", &out->wheel_ticks_x);
  dict.Get("wheelTicksY", &out->wheel_ticks_y);
  dict.Get("accelerationRatioX", &out->acceleration_ratio_x);
  dict.Get("accelerationRatioY", &out->acceleration_ratio_y);
  bool precise = false;
  dict.Get("hasPreciseScrollingDeltas", &precise);
  out->delta_units = precise ? content::MouseWheelEvent::kPrecisePixel : content::MouseWheelEvent::kPixel;
  // An explicit false overrides the precise setting, so it has to come after it. It also removes
  // the control flag: modifiers "control" and "shift" end up as shift alone. A missing canScroll
  // changes nothing.
  bool can_scroll = true;
  if (dict.Get("canScroll", &can_scroll) && !can_scroll) {
    out->delta_units = content::MouseWheelEvent::kPage;
    out->modifiers &= ~InputEvent::kControlKey;
  }
  return true;
}

v8::Local<v8::Value> Converter<content::KeyboardEvent>::ToScript(v8::Isolate* isolate,
                                                                 const content::KeyboardEvent& event) {
  return WriteKeyboardEvent(isolate, event);
}

bool Converter<content::KeyboardEvent>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                   content::KeyboardEvent* out) {
  Dictionary dict;
  if (!ConvertFromScript(isolate, value, &dict) || !Converter<InputEvent>::FromScript(isolate, value, out)) {
    return false;
  }
  std::u16string key_text;
  if (!dict.Get("keyCode", &key_text)) return false;

  std::optional<char16_t> shifted;
  out->windows_key_code = ui::KeyCodeFromString(base::UTF16ToUTF8(key_text), &shifted);
  // Must happen before the key lookup below, which takes the modifiers into account: with shift
  // the A key gives "A", without it "a". The flag is added even when the script's own modifier
  // list left it out.
  if (shifted) out->modifiers |= InputEvent::kShiftKey;
  // Goes from key code to physical key by the US layout, so the result does not depend on the
  // user's keyboard layout.
  out->dom_code = ui::UsLayoutKeyboardCodeToDomCode(static_cast<ui::KeyboardCode>(out->windows_key_code));
  ui::DomCodeToUsLayoutDomKey(out->dom_code, InputEvent::KeyboardFlagsOf(out->modifiers), &out->dom_key);

  // Text is filled in for these two types alone; for others, such as keyDown and keyUp, the text
  // fields are left as they are.
  if (out->type == InputEvent::kRawKeyDown || out->type == InputEvent::kChar) {
    std::u16string text = TypedText(key_text, out->dom_key);
    // Clears both buffers first, so that a shorter text leaves no tail of an earlier one.
    std::fill(std::begin(out->text), std::end(out->text), u'\0');
    std::fill(std::begin(out->unmodified_text), std::end(out->unmodified_text), u'\0');
    // Stops one unit before the capacity, so the last element stays zero as the terminator and
    // longer text is cut. Both buffers get the same text, whatever the modifiers.
    for (size_t i = 0; i < text.size() && i + 1 < content::KeyboardEvent::kTextLengthCap; ++i) {
      out->text[i] = text[i];
      out->unmodified_text[i] = text[i];
    }
  }
  return true;
}

v8::Local<v8::Value> Converter<content::NativeKeyboardEvent>::ToScript(v8::Isolate* isolate,
                                                                       const content::NativeKeyboardEvent& event) {
  // Copies just the KeyboardEvent part, so fields added by the native type, such as
  // skip_if_unhandled, are not in the written object.
  content::KeyboardEvent plain = event;
  return WriteKeyboardEvent(isolate, plain);
}

bool Converter<content::NativeKeyboardEvent>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                         content::NativeKeyboardEvent* out) {
  Dictionary dict;
  if (!ConvertFromScript(isolate, value, &dict) ||
      !Converter<content::KeyboardEvent>::FromScript(isolate, value, out)) {
    return false;
  }
  dict.Get("skipIfUnhandled", &out->skip_if_unhandled);
  return true;
}

bool Converter<content::DeviceEmulationParams>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                           content::DeviceEmulationParams* out) {
  Dictionary dict;
  if (!ConvertFromScript(isolate, value, &dict)) return false;
  std::string screen_position;
  // Handled before any other field, so a refused name returns with the output unchanged. Matching
  // ignores ASCII case, so "Mobile" is accepted, and any other string fails the whole read.
  if (dict.Get("screenPosition", &screen_position)) {
    screen_position = base::ToLowerASCII(screen_position);
    if (screen_position == "desktop") {
      out->screen_type = content::DeviceEmulationParams::ScreenType::kDesktop;
    } else if (screen_position == "mobile") {
      out->screen_type = content::DeviceEmulationParams::ScreenType::kMobile;
    } else {
      return false;
    }
  }
  dict.Get("screenSize", &out->screen_size);
  gfx::Point view_position;
  // Read into a local point first and assigned on success only, so a bad position leaves the old
  // one. The point reader rounds, so { x: 1.5, y: 2 } becomes (2, 2).
  if (dict.Get("viewPosition", &view_position)) out->view_position = view_position;
  dict.Get("deviceScaleFactor", &out->device_scale_factor);
  dict.Get("viewSize", &out->view_size);
  dict.Get("scale", &out->scale);
  return true;
}

}  // namespace binding
