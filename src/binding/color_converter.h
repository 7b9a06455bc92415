#pragma once

// Colours from scripts: CSS colour text, alpha first in the "#ARGB" and "#AARRGGBB" forms
// (binding::util::ParseCssColor). Any string converts, a text that is no colour to opaque white; anything
// else fails.

#include <v8.h>

#include "engine/ui/gfx/color.h"
#include "src/binding/converter.h"

namespace binding {

template <>
struct Converter<gfx::Color> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Color* out);
};

}  // namespace binding
