/*
 * Turns a word of event flag bits into a script object of booleans, one test per property.
 */
#include "src/binding/event_flags_object.h"

#include "engine/ui/events/event_constants.h"
#include "src/binding/dictionary.h"

namespace binding {

v8::Local<v8::Object> CreateEventFlagsObject(v8::Isolate* isolate, int32_t flags) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("shiftKey", (flags & ui::EF_SHIFT_DOWN) != 0);
  dict.Set("ctrlKey", (flags & ui::EF_CONTROL_DOWN) != 0);
  dict.Set("altKey", (flags & ui::EF_ALT_DOWN) != 0);
  dict.Set("metaKey", (flags & ui::EF_COMMAND_DOWN) != 0);
  // Modifiers play no part: EF_SHIFT_DOWN alone gives true here, and adding any bit of
  // kMouseButtonFlags gives false.
  dict.Set("triggeredByAccelerator", (flags & ui::kMouseButtonFlags) == 0);
  return scope.Escape(dict.GetHandle());
}

}  // namespace binding
