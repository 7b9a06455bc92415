#pragma once

// The properties the cascade computes, read from their declared values into a box style (layout/style.h) and
// written back as text: shorthands (margin, padding, border and its sides, border-radius, background, font,
// flex, flex-flow, gap, overflow, inset, text-decoration) expand to their longhands; "inherit", "initial" and
// "unset" take the parent's or the initial value; an unknown property or a value that does not parse is
// ignored, as CSS ignores an invalid declaration.
//
//   css::ApplyDeclaration("margin", "0 auto", parent_style, environment, style);
//   css::PropertyValueText(style, "margin-left") == "auto"

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/layout/style.h"

namespace css {

// What relative lengths resolve against beside the element's own font size.
struct LengthEnvironment {
  double root_font_size = 16;
  double viewport_width = 800;
  double viewport_height = 600;
};

// Applies one declared value; false when the property is unknown or the value invalid (nothing changed).
bool ApplyDeclaration(std::string_view property, std::string_view value, const layout::Style& parent,
                      const LengthEnvironment& environment, layout::Style& style);

// The longhands a property stands for: itself for a longhand, none for an unknown name.
std::vector<std::string_view> LonghandsOf(std::string_view property);

// A longhand's computed value as text that ApplyDeclaration reads back to the same value; empty for an
// unknown longhand.
std::string PropertyValueText(const layout::Style& style, std::string_view longhand);

// Every longhand, in a fixed order.
const std::vector<std::string_view>& AllLonghands();

// Every longhand whose value differs from the initial one, as declarations ("display: block; width: 20px"):
// what ApplyDeclaration turns back into the same style.
std::string StyleText(const layout::Style& style);

}  // namespace css
