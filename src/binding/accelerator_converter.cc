/*
 * Converts in two steps, script value to string and string to accelerator, and fails as soon as
 * either step does.
 */
#include "src/binding/accelerator_converter.h"

#include <string>

#include "engine/ui/accelerators/parse_accelerator.h"

namespace binding {

bool Converter<ui::Accelerator>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, ui::Accelerator* out) {
  std::string text;
  if (!Converter<std::string>::FromScript(isolate, value, &text)) return false;
  return ui::ParseAccelerator(text, out);
}

}  // namespace binding
