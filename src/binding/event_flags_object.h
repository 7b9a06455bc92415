#pragma once

// The keyboard modifiers of a menu or tray click, as scripts get them:
//   { shiftKey, ctrlKey, altKey, metaKey, triggeredByAccelerator }
// where the last is true when no mouse button took part in the event.

#include <v8.h>

#include <cstdint>

namespace binding {

// A new plain object in the isolate's current context; `flags` is a word of ui::EventFlags.
v8::Local<v8::Object> CreateEventFlagsObject(v8::Isolate* isolate, int32_t flags);

}  // namespace binding
