#pragma once

// Accelerators come from their text ("CmdOrCtrl+Shift+Z"; engine/ui/accelerators/parse_accelerator.h gives the
// rules). Anything but a string, and a text that does not parse, fails.

#include <v8.h>

#include "engine/ui/accelerators/accelerator.h"
#include "src/binding/converter.h"

namespace binding {

template <>
struct Converter<ui::Accelerator> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, ui::Accelerator* out);
};

}  // namespace binding
