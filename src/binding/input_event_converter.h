#pragma once

// Input events from script dictionaries (a page's synthetic input) and keyboard events back to script.
//
//   { type: 'mouseDown', x: 10, y: 20, button: 'right', modifiers: ['shift'], clickCount: 1 }
//   { type: 'keyDown', keyCode: 'Enter', modifiers: ['ctrl'] }
//
// Type names match in any ASCII case, modifier and button names too. Keys are read only when they are own
// properties; a key that is absent or of the wrong type keeps the event's default, except the required ones:
// "type" for every event, "x" and "y" for mouse and wheel events, "keyCode" for keyboard events.

#include <v8.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/content/common/device_emulation_params.h"
#include "engine/content/common/input/input_event.h"
#include "src/binding/converter.h"
#include "src/binding/lookup_enum_by_name.h"

namespace binding {

// The 43 type names, by type code + 1 (code -1 first).
extern const std::array<std::string_view, 43> InputEventTypeNames;

// Modifier names: the primary table also names modifiers when events are written.
extern const std::array<EnumNameEntry, 13> PrimaryModifierNames;
extern const std::array<EnumNameEntry, 3> SecondaryModifierNames;
extern const std::array<EnumNameEntry, 3> MouseButtonNames;

// -1 unless `value` is an object whose own "type" holds a type name.
int32_t GetInputEventType(v8::Isolate* isolate, v8::Local<v8::Value> value);

// A list of modifier names, each read into its flag bits.
struct ModifierList {
  std::vector<int32_t> flag_sets;
};

template <>
struct Converter<content::InputEvent::Type> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, content::InputEvent::Type type);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::InputEvent::Type* out);
};

template <>
struct Converter<ModifierList> {
  // An array whose every element is a modifier name; an empty array gives an empty list.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, ModifierList* out);
};

template <>
struct Converter<content::InputEvent> {
  // { type, modifiers (names), inputFlags (the bits) }; keyboard types are written as keyboard events, so
  // `event` must then be a content::KeyboardEvent.
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const content::InputEvent& event);
  // The type, the modifiers (replacing the event's when the list converts) and the time stamp (now).
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::InputEvent* out);
};

template <>
struct Converter<content::MouseEvent> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::MouseEvent* out);
};

template <>
struct Converter<content::MouseWheelEvent> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::MouseWheelEvent* out);
};

template <>
struct Converter<content::KeyboardEvent> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const content::KeyboardEvent& event);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::KeyboardEvent* out);
};

template <>
struct Converter<content::NativeKeyboardEvent> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const content::NativeKeyboardEvent& event);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::NativeKeyboardEvent* out);
};

// { screenPosition: "desktop" | "mobile" (any ASCII case), screenSize, viewPosition, deviceScaleFactor, viewSize,
// scale }; only a screen position that names neither screen type fails.
template <>
struct Converter<content::DeviceEmulationParams> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::DeviceEmulationParams* out);
};

}  // namespace binding
