#pragma once

// The words of a layout's configuration, as scripts write them: any ASCII letter case, strings only.
//
//   orientation        "horizontal", "vertical"
//   alignment          "start", "center", "end", "stretch", "baseline"
//   allocation order   "normal", "reverse"
//
// Any other value fails, leaving the target as it was.

#include <v8.h>

#include "engine/ui/views/layout/layout_types.h"
#include "src/binding/converter.h"

namespace binding {

template <>
struct Converter<views::LayoutOrientation> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, views::LayoutOrientation* out);
};

template <>
struct Converter<views::LayoutAlignment> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, views::LayoutAlignment* out);
};

template <>
struct Converter<views::FlexAllocationOrder> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, views::FlexAllocationOrder* out);
};

}  // namespace binding
