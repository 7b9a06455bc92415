/*
 * Translates CSS property text into the fields of layout::Style and back. One table pairs each
 * longhand name with a parser and a writer, and applying, printing and listing properties all go
 * through it. A shorthand is first expanded into longhand texts, which then run through the same
 * table. Some values depend on fields already set: em lengths use the style's font size and
 * currentcolor its colour, so font-size and color have to be applied before the properties that
 * use them. The table is built on first use and then stays for the life of the program.
 */
#include "engine/renderer/css/property_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "engine/base/strings/string_util.h"
#include "engine/renderer/css/color_parser.h"
#include "engine/renderer/css/css_text.h"
#include "engine/ui/layout/box.h"

namespace css {

namespace {

using layout::Align;
using layout::Length;
using layout::Style;

// The value's components, split at white space outside parentheses and strings.
std::vector<std::string_view> Components(std::string_view value) {
  // The parts are views into `value` and live only as long as its text. "1px solid rgb(0, 0, 0)"
  // gives three parts, because the spaces inside the parentheses do not split.
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < value.size()) {
    i = SkipWhitespace(value, i);
    if (i >= value.size()) break;
    const size_t start = i;
    int depth = 0;
    while (i < value.size() && (depth > 0 || !IsWhitespace(value[i]))) {
      if (value[i] == '"' || value[i] == '\'') {
        std::optional<size_t> end = ConsumeString(value, i, nullptr);
        // A string broken by a line break takes the rest of the value with it into the current
        // part.
        i = end ? *end : value.size();
        continue;
      }
      if (value[i] == '(') ++depth;
      // A stray ")" must not take the depth below zero, or the next "(" would only bring it back
      // to 0 and its contents would be split.
      if (value[i] == ')' && depth > 0) --depth;
      ++i;
    }
    parts.push_back(value.substr(start, i - start));
  }
  return parts;
}

// Writes up to ten significant digits and no trailing zeros: 1.50 becomes "1.5" and 16 becomes
// "16". The longest result, with sign, point and exponent, fits the buffer.
std::string FormatNumber(double number) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.10g", number);
  return text;
}

// What a parser may need besides the value. It holds references, so it must not outlive the call
// that applies the declaration.
struct Context {
  const Style& parent;
  const LengthEnvironment& environment;
  // The font size em units of this property count from (the parent's for font-size itself).
  double font_size;
};

// Works in two ways. With `unit` given, the text after the number is handed back for the caller to
// judge; without it the number must fill the whole text, so "16px" is refused. Text that does not
// start with a number, or a number that is not finite, gives nullopt in both.
std::optional<double> ParseNumber(std::string_view text, std::string_view* unit = nullptr) {
  if (text.empty()) return std::nullopt;
  std::string copy(text);
  char* end = nullptr;
  const double number = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str() || !std::isfinite(number)) return std::nullopt;
  // The offset found in the copy is applied to the original text, so the unit points into the
  // caller's string and not into the copy that dies here.
  const std::string_view rest = text.substr(static_cast<size_t>(end - copy.c_str()));
  if (unit) {
    *unit = rest;
  } else if (!rest.empty()) {
    return std::nullopt;
  }
  return number;
}

// Bits to combine with "|". With 0, ParseLength takes only lengths of zero or more, which come
// back in pixels.
enum LengthFlags { kAllowAuto = 1, kAllowPercent = 2, kAllowNegative = 4, kAllowNone = 8 };

// Lengths computed to pixels (or a percentage); "none" reads as auto where allowed.
std::optional<Length> ParseLength(std::string_view text, const Context& context, int flags) {
  // Units are compared in lower case. `unit` below points into this string.
  const std::string lower = base::ToLowerASCII(text);
  if ((flags & kAllowAuto) && lower == "auto") return Length::Auto();
  if ((flags & kAllowNone) && lower == "none") return Length::Auto();
  std::string_view unit;
  std::optional<double> number = ParseNumber(lower, &unit);
  if (!number) return std::nullopt;
  if (*number < 0 && !(flags & kAllowNegative)) return std::nullopt;
  const std::string unit_text(unit);
  double px = 0;
  if (unit_text == "%") {
    if (!(flags & kAllowPercent)) return std::nullopt;
    // A percentage stays one, since what it is a percentage of is not known here. It returns
    // before the clamp at the end.
    return Length::Percent(static_cast<float>(*number));
  }
  const LengthEnvironment& environment = context.environment;
  if (unit_text.empty()) {
    // Without a unit only zero is a length: "0" is accepted, "5" is not.
    if (*number != 0) return std::nullopt;
  } else if (unit_text == "px") {
    px = *number;
  } else if (unit_text == "em") {
    px = *number * context.font_size;
  } else if (unit_text == "rem") {
    px = *number * environment.root_font_size;
  } else if (unit_text == "ex" || unit_text == "ch") {
    // Both units are taken as half the font size, not measured from a font.
    px = *number * context.font_size / 2;
  } else if (unit_text == "pt") {
    // There are 72 points and 96 pixels to the inch, so 12pt is 16 pixels.
    px = *number * 96 / 72;
  } else if (unit_text == "pc") {
    px = *number * 16;
  } else if (unit_text == "in") {
    px = *number * 96;
  } else if (unit_text == "cm") {
    px = *number * 96 / 2.54;
  } else if (unit_text == "mm") {
    px = *number * 96 / 25.4;
  } else if (unit_text == "q") {
    // A "q" is a quarter of a millimetre, which makes 101.6 of them to the inch.
    px = *number * 96 / 101.6;
  } else if (unit_text == "vw") {
    px = *number * environment.viewport_width / 100;
  } else if (unit_text == "vh") {
    px = *number * environment.viewport_height / 100;
  } else if (unit_text == "vmin") {
    px = *number * std::min(environment.viewport_width, environment.viewport_height) / 100;
  } else if (unit_text == "vmax") {
    px = *number * std::max(environment.viewport_width, environment.viewport_height) / 100;
  } else {
    return std::nullopt;
  }
  // Brings extreme products, such as a huge number of em, into a range that a float holds without
  // overflow.
  return Length::Px(static_cast<float>(std::clamp(px, -1e7, 1e7)));
}

// The counterpart of ParseLength: its result reads back as the same kind of length. Every unit but
// the percentage has been turned into pixels by then, so only "px", "%" and "auto" appear.
std::string LengthText(const Length& length) {
  switch (length.unit) {
    case Length::Unit::kAuto:
      return "auto";
    case Length::Unit::kPercent:
      return FormatNumber(length.value) + "%";
    case Length::Unit::kPx:
      break;
  }
  return FormatNumber(length.value) + "px";
}

// An opaque colour is written in the rgb form, others with the alpha to three decimals. 0x80FF0000
// has alpha 128, 128 / 255 is 0.50196, and the text is "rgba(255, 0, 0, 0.502)". Three decimals
// suffice to parse back to the same byte: 0.502 * 255 is 128.01.
std::string ColorText(uint32_t argb) {
  const int a = static_cast<int>(argb >> 24);
  const std::string rgb = std::to_string((argb >> 16) & 0xFF) + ", " + std::to_string((argb >> 8) & 0xFF) + ", " +
                          std::to_string(argb & 0xFF);
  if (a == 255) return "rgb(" + rgb + ")";
  return "rgba(" + rgb + ", " + FormatNumber(std::round(a / 255.0 * 1000) / 1000) + ")";
}

// A list of names and values. Several names may share a value, and the first of them is the one
// written back, so the order of entries matters. Names must be in lower case.
template <typename E>
using Keywords = std::vector<std::pair<std::string_view, E>>;

// Ignores ASCII case in the text by lowering it before the comparison; nullopt when no name fits.
template <typename E>
std::optional<E> ParseKeyword(std::string_view text, const Keywords<E>& keywords) {
  const std::string lower = base::ToLowerASCII(text);
  for (const auto& [name, value] : keywords) {
    if (lower == name) return value;
  }
  return std::nullopt;
}

// The first entry with the value wins, so both "none" and "hidden" as border styles are written as
// "none". A value that is in no entry gives an empty string.
template <typename E>
std::string KeywordText(E value, const Keywords<E>& keywords) {
  for (const auto& [name, keyword] : keywords) {
    if (keyword == value) return std::string(name);
  }
  return {};
}

// A display value that is not listed fails to parse, so its declaration leaves the earlier display
// in force.
const Keywords<layout::Display> kDisplays = {
    {"inline", layout::Display::kInline},
    {"block", layout::Display::kBlock},
    {"none", layout::Display::kNone},
    {"inline-block", layout::Display::kInlineBlock},
    {"flex", layout::Display::kFlex},
    {"inline-flex", layout::Display::kInlineFlex},
    {"list-item", layout::Display::kListItem},
    {"table", layout::Display::kTable},
    {"table-row", layout::Display::kTableRow},
    {"table-cell", layout::Display::kTableCell},
    {"table-row-group", layout::Display::kTableRowGroup},
};
const Keywords<layout::Position> kPositions = {{"static", layout::Position::kStatic},
                                               {"relative", layout::Position::kRelative},
                                               {"absolute", layout::Position::kAbsolute},
                                               {"fixed", layout::Position::kFixed}};
const Keywords<layout::Float> kFloats = {
    {"none", layout::Float::kNone}, {"left", layout::Float::kLeft}, {"right", layout::Float::kRight}};
const Keywords<layout::Clear> kClears = {{"none", layout::Clear::kNone},
                                         {"left", layout::Clear::kLeft},
                                         {"right", layout::Clear::kRight},
                                         {"both", layout::Clear::kBoth}};
const Keywords<layout::BoxSizing> kBoxSizings = {{"content-box", layout::BoxSizing::kContentBox},
                                                 {"border-box", layout::BoxSizing::kBorderBox}};
// Styles without a line of their own share another's: "hidden" counts as none, and "groove",
// "ridge", "inset" and "outset" are solid lines. They are written back as "none" and "solid".
const Keywords<layout::BorderStyle> kBorderStyles = {
    {"none", layout::BorderStyle::kNone},     {"hidden", layout::BorderStyle::kNone},
    {"solid", layout::BorderStyle::kSolid},   {"dashed", layout::BorderStyle::kDashed},
    {"dotted", layout::BorderStyle::kDotted}, {"double", layout::BorderStyle::kDouble},
    {"groove", layout::BorderStyle::kSolid},  {"ridge", layout::BorderStyle::kSolid},
    {"inset", layout::BorderStyle::kSolid},   {"outset", layout::BorderStyle::kSolid},
};
// "end" shares the value of "right" and is written back as "right", while "start" keeps a value of
// its own.
const Keywords<layout::TextAlign> kTextAligns = {
    {"start", layout::TextAlign::kStart},     {"left", layout::TextAlign::kLeft},
    {"right", layout::TextAlign::kRight},     {"center", layout::TextAlign::kCenter},
    {"justify", layout::TextAlign::kJustify}, {"end", layout::TextAlign::kRight},
};
// "break-spaces" is treated as "pre-wrap" and is written back under that name.
const Keywords<layout::WhiteSpace> kWhiteSpaces = {
    {"normal", layout::WhiteSpace::kNormal},    {"nowrap", layout::WhiteSpace::kNoWrap},
    {"pre", layout::WhiteSpace::kPre},          {"pre-wrap", layout::WhiteSpace::kPreWrap},
    {"pre-line", layout::WhiteSpace::kPreLine}, {"break-spaces", layout::WhiteSpace::kPreWrap},
};
// "clip" shares the value of "hidden" and is written back as "hidden".
const Keywords<layout::Overflow> kOverflows = {{"visible", layout::Overflow::kVisible},
                                               {"hidden", layout::Overflow::kHidden},
                                               {"clip", layout::Overflow::kHidden},
                                               {"scroll", layout::Overflow::kScroll},
                                               {"auto", layout::Overflow::kAuto}};
// The "latin" names are aliases that follow the "alpha" ones, so the "alpha" names are written
// back.
const Keywords<layout::ListStyleType> kListStyleTypes = {
    {"disc", layout::ListStyleType::kDisc},
    {"circle", layout::ListStyleType::kCircle},
    {"square", layout::ListStyleType::kSquare},
    {"decimal", layout::ListStyleType::kDecimal},
    {"decimal-leading-zero", layout::ListStyleType::kDecimalLeadingZero},
    {"lower-alpha", layout::ListStyleType::kLowerAlpha},
    {"lower-latin", layout::ListStyleType::kLowerAlpha},
    {"upper-alpha", layout::ListStyleType::kUpperAlpha},
    {"upper-latin", layout::ListStyleType::kUpperAlpha},
    {"lower-roman", layout::ListStyleType::kLowerRoman},
    {"upper-roman", layout::ListStyleType::kUpperRoman},
    {"none", layout::ListStyleType::kNone},
};
const Keywords<layout::ListStylePosition> kListStylePositions = {{"outside", layout::ListStylePosition::kOutside},
                                                                 {"inside", layout::ListStylePosition::kInside}};
const Keywords<layout::FlexDirection> kFlexDirections = {{"row", layout::FlexDirection::kRow},
                                                         {"row-reverse", layout::FlexDirection::kRowReverse},
                                                         {"column", layout::FlexDirection::kColumn},
                                                         {"column-reverse", layout::FlexDirection::kColumnReverse}};
// For justify-content. "normal", "left" and "stretch" all pack at the start; the first entry for
// each value gives the text written back, here "flex-start", "flex-end" and so on.
const Keywords<Align> kJustifications = {
    {"flex-start", Align::kStart},
    {"start", Align::kStart},
    {"normal", Align::kStart},
    {"left", Align::kStart},
    {"flex-end", Align::kEnd},
    {"end", Align::kEnd},
    {"right", Align::kEnd},
    {"center", Align::kCenter},
    {"space-between", Align::kSpaceBetween},
    {"space-around", Align::kSpaceAround},
    {"space-evenly", Align::kSpaceEvenly},
    {"stretch", Align::kStart},
};
// For align-items and, with "auto" added, align-self. Unlike in the table above, "normal" means
// stretch here.
const Keywords<Align> kAlignments = {
    {"stretch", Align::kStretch},   {"normal", Align::kStretch},   {"flex-start", Align::kStart},
    {"start", Align::kStart},       {"self-start", Align::kStart}, {"flex-end", Align::kEnd},
    {"end", Align::kEnd},           {"self-end", Align::kEnd},     {"center", Align::kCenter},
    {"baseline", Align::kBaseline},
};

using Parser = std::function<bool(std::string_view, const Context&, Style&)>;
using Writer = std::function<std::string(const Style&)>;

// One row of the property table. `parse` sets the field and returns true, or returns false for a
// value it does not take. `write` has to give text that `parse` reads back, because "inherit" and
// its kin copy values that way. `name` is only a view, so its characters must outlive the table.
struct Longhand {
  std::string_view name;
  Parser parse;
  Writer write;
};

// Builds the row for a field that holds one of a list of keywords. The lambdas keep a reference to
// `keywords`, so the list must live as long as the table; a temporary would leave them dangling.
template <typename E>
Longhand KeywordLonghand(std::string_view name, E Style::*member, const Keywords<E>& keywords) {
  return {name,
          [member, &keywords](std::string_view value, const Context&, Style& style) {
            std::optional<E> keyword = ParseKeyword(value, keywords);
            if (keyword) style.*member = *keyword;
            return keyword.has_value();
          },
          [member, &keywords](const Style& style) { return KeywordText(style.*member, keywords); }};
}

// `field` returns a reference to the length in a given style. A function is used instead of a
// member pointer because it can also reach one element of an array, such as margin[side].
Longhand LengthLonghand(std::string_view name, std::function<Length&(Style&)> field, int flags) {
  return {name,
          [field, flags](std::string_view value, const Context& context, Style& style) {
            std::optional<Length> length = ParseLength(value, context, flags);
            if (length) field(style) = *length;
            return length.has_value();
          },
          [field, flags](const Style& style) {
            // The accessor takes a style it may change, so the const is cast away; the length is
            // only copied here and the style stays as it is.
            const Length length = field(const_cast<Style&>(style));
            // Where "none" is allowed but "auto" is not, as for max-width, an auto length is
            // written as "none", the only one of the two words that the parser would take back.
            return length.is_auto() && (flags & kAllowNone) && !(flags & kAllowAuto) ? std::string("none")
                                                                                     : LengthText(length);
          }};
}

// Builds the row for a colour field, reached through an accessor as for lengths.
Longhand ColorLonghand(std::string_view name, std::function<uint32_t&(Style&)> field) {
  return {name,
          [field](std::string_view value, const Context&, Style& style) {
            if (base::ToLowerASCII(value) == "currentcolor") {
              // Takes the style's colour as it stands now and stores the plain value. A later
              // change of `color` does not reach this field, so `color` has to be applied first.
              field(style) = style.color;
              return true;
            }
            std::optional<uint32_t> color = ParseCssColorString(value);
            if (color) field(style) = *color;
            return color.has_value();
          },
          [field](const Style& style) { return ColorText(field(const_cast<Style&>(style))); }};
}

Longhand NumberLonghand(std::string_view name, float Style::*member, bool allow_negative) {
  return {name,
          [member, allow_negative](std::string_view value, const Context&, Style& style) {
            std::optional<double> number = ParseNumber(value);
            if (!number || (*number < 0 && !allow_negative)) return false;
            // Limits the value from above so that the cast to float cannot overflow.
            style.*member = static_cast<float>(std::min(*number, 1e7));
            return true;
          },
          [member](const Style& style) { return FormatNumber(style.*member); }};
}

// The index in this list is the index of the side in the style's arrays: margin, padding, inset
// and the border fields. Reordering it would attach names to the wrong sides.
constexpr std::string_view kSides[] = {"top", "right", "bottom", "left"};
// Clockwise from the top left, matching the index in border_radius and the order in which
// border-radius lists its values.
constexpr std::string_view kCorners[] = {"top-left", "top-right", "bottom-right", "bottom-left"};

// Computes a font size in pixels; `ok` tells whether the value was understood, and the result is 0
// when it was not. Relative sizes count from the parent's size, since the element's own is what is
// being worked out.
double FontSizeOf(std::string_view value, const Context& context, bool& ok) {
  static const std::vector<std::pair<std::string_view, double>> kSizes = {
      {"xx-small", 9}, {"x-small", 10}, {"small", 13},    {"medium", 16},
      {"large", 18},   {"x-large", 24}, {"xx-large", 32}, {"xxx-large", 48}};
  const std::string lower = base::ToLowerASCII(value);
  ok = true;
  for (const auto& [name, size] : kSizes) {
    if (lower == name) return size;
  }
  // With a parent of 24 pixels "smaller" gives 20, and "larger" multiplies by the same factor.
  if (lower == "smaller") return context.parent.font_size / 1.2;
  if (lower == "larger") return context.parent.font_size * 1.2;
  // Em units count from the parent too, because ApplyLonghand puts its font size into the context
  // for this property. Negative sizes are refused, as the flag for them is not set.
  std::optional<Length> length = ParseLength(value, context, kAllowPercent);
  ok = length.has_value();
  if (!ok) return 0;
  // Passes the parent's size as the base for a percentage: 150% of 16 is 24.
  return length->Resolve(context.parent.font_size);
}

// Builds the whole table. Its order is also the order of AllLonghands and of the text StyleText
// writes, so moving a row changes both.
std::vector<Longhand> MakeLonghands() {
  std::vector<Longhand> list;
  // Font size first among equals: other lengths in em count from it (the cascade applies it first).
  list.push_back({"font-size",
                  [](std::string_view value, const Context& context, Style& style) {
                    bool ok = false;
                    const double size = FontSizeOf(value, context, ok);
                    if (ok) style.font_size = static_cast<float>(std::min(size, 1e7));
                    return ok;
                  },
                  [](const Style& style) { return FormatNumber(style.font_size) + "px"; }});
  list.push_back(ColorLonghand("color", [](Style& s) -> uint32_t& { return s.color; }));
  list.push_back(KeywordLonghand("display", &Style::display, kDisplays));
  list.push_back(KeywordLonghand("position", &Style::position, kPositions));
  list.push_back(KeywordLonghand("float", &Style::float_, kFloats));
  list.push_back(KeywordLonghand("clear", &Style::clear, kClears));
  list.push_back(KeywordLonghand("box-sizing", &Style::box_sizing, kBoxSizings));
  list.push_back(LengthLonghand(
      "width", [](Style& s) -> Length& { return s.width; }, kAllowAuto | kAllowPercent));
  list.push_back(LengthLonghand(
      "height", [](Style& s) -> Length& { return s.height; }, kAllowAuto | kAllowPercent));
  list.push_back(LengthLonghand(
      "min-width", [](Style& s) -> Length& { return s.min_width; }, kAllowPercent));
  list.push_back(LengthLonghand(
      "min-height", [](Style& s) -> Length& { return s.min_height; }, kAllowPercent));
  list.push_back(LengthLonghand(
      "max-width", [](Style& s) -> Length& { return s.max_width; }, kAllowNone | kAllowPercent));
  list.push_back(LengthLonghand(
      "max-height", [](Style& s) -> Length& { return s.max_height; }, kAllowNone | kAllowPercent));
  // One pass serves a side and the corner with the same index: pass 0 adds the rows of the top
  // side and of the top left corner.
  for (int side = 0; side < 4; ++side) {
    const std::string_view name = kSides[side];
    // The longhands' names live as long as the table; a deque never moves what it holds.
    static std::deque<std::string> names;
    auto keep = [](std::string text) -> std::string_view {
      names.push_back(std::move(text));
      return names.back();
    };
    // A margin may be auto or negative; padding, in the next row, may be neither.
    list.push_back(LengthLonghand(
        keep("margin-" + std::string(name)), [side](Style& s) -> Length& { return s.margin[side]; },
        kAllowAuto | kAllowPercent | kAllowNegative));
    list.push_back(LengthLonghand(
        keep("padding-" + std::string(name)), [side](Style& s) -> Length& { return s.padding[side]; }, kAllowPercent));
    // The offsets "top", "right", "bottom" and "left" are properties under the bare side names.
    list.push_back(LengthLonghand(
        keep(std::string(name)), [side](Style& s) -> Length& { return s.inset[side]; },
        kAllowAuto | kAllowPercent | kAllowNegative));
    list.push_back({keep("border-" + std::string(name) + "-width"),
                    [side](std::string_view value, const Context& context, Style& style) {
                      const std::string lower = base::ToLowerASCII(value);
                      double width = 0;
                      if (lower == "thin") {
                        width = 1;
                      } else if (lower == "medium") {
                        width = 3;
                      } else if (lower == "thick") {
                        width = 5;
                      } else if (std::optional<Length> length = ParseLength(value, context, 0)) {
                        // With no flags set the parser gives neither auto nor a percentage, so the
                        // value is in pixels.
                        width = length->value;
                      } else {
                        return false;
                      }
                      style.border_width[side] = static_cast<float>(width);
                      return true;
                    },
                    [side](const Style& style) { return FormatNumber(style.border_width[side]) + "px"; }});
    list.push_back({keep("border-" + std::string(name) + "-style"),
                    [side](std::string_view value, const Context&, Style& style) {
                      std::optional<layout::BorderStyle> line = ParseKeyword(value, kBorderStyles);
                      if (line) style.border_style[side] = *line;
                      return line.has_value();
                    },
                    [side](const Style& style) { return KeywordText(style.border_style[side], kBorderStyles); }});
    list.push_back(ColorLonghand(keep("border-" + std::string(name) + "-color"),
                                 [side](Style& s) -> uint32_t& { return s.border_color[side]; }));
    list.push_back(LengthLonghand(
        keep("border-" + std::string(kCorners[side]) + "-radius"),
        [side](Style& s) -> Length& { return s.border_radius[side]; }, kAllowPercent));
  }
  list.push_back(ColorLonghand("background-color", [](Style& s) -> uint32_t& { return s.background_color; }));
  list.push_back({"font-family",
                  [](std::string_view value, const Context&, Style& style) {
                    // Kept as written, with its quotes and its comma-separated alternatives; names
                    // are not split or checked here.
                    style.font_family = std::string(value);
                    return !value.empty();
                  },
                  [](const Style& style) { return style.font_family; }});
  list.push_back({"font-weight",
                  [](std::string_view value, const Context& context, Style& style) {
                    const std::string lower = base::ToLowerASCII(value);
                    const int parent = context.parent.font_weight;
                    if (lower == "normal") {
                      style.font_weight = 400;
                    } else if (lower == "bold") {
                      style.font_weight = 700;
                    } else if (lower == "bolder") {
                      // Relative to the parent's weight, in steps: from 300 "bolder" gives 400,
                      // from 400 it gives 700 and from 600 it gives 900. "lighter" goes the other
                      // way: 400 gives 100, 700 gives 400 and 900 gives 700.
                      style.font_weight = parent < 350 ? 400 : parent < 550 ? 700 : 900;
                    } else if (lower == "lighter") {
                      style.font_weight = parent < 550 ? 100 : parent < 750 ? 400 : 700;
                    } else if (std::optional<double> number = ParseNumber(value);
                               number && *number >= 1 && *number <= 1000) {
                      // A fraction is cut off, so 450.5 is stored as 450. Numbers outside 1 to
                      // 1000 are refused rather than clamped.
                      style.font_weight = static_cast<int>(*number);
                    } else {
                      return false;
                    }
                    return true;
                  },
                  [](const Style& style) { return std::to_string(style.font_weight); }});
  list.push_back({"font-style",
                  [](std::string_view value, const Context&, Style& style) {
                    const std::string lower = base::ToLowerASCII(value);
                    // Only the start is compared for "oblique", so one with an angle passes too.
                    // It is stored like "italic" and written back as that.
                    if (lower != "normal" && lower != "italic" && lower.rfind("oblique", 0) != 0) return false;
                    style.italic = lower != "normal";
                    return true;
                  },
                  [](const Style& style) { return std::string(style.italic ? "italic" : "normal"); }});
  list.push_back({"line-height",
                  [](std::string_view value, const Context& context, Style& style) {
                    if (base::ToLowerASCII(value) == "normal") {
                      style.line_height = Length::Auto();
                      return true;
                    }
                    // A number is kept as a multiple of the font size (it inherits as the number); a
                    // percentage computes to a length.
                    if (std::optional<double> number = ParseNumber(value); number && *number >= 0) {
                      // The factor is stored as a percentage: 1.5 becomes 150%. In this field a
                      // percentage therefore means a multiple of the font size.
                      style.line_height = Length::Percent(static_cast<float>(*number * 100));
                      return true;
                    }
                    std::optional<Length> length = ParseLength(value, context, kAllowPercent);
                    if (!length) return false;
                    // A percentage in the text is fixed in pixels now: 150% at a font size of 20
                    // is 30 pixels. This uses the style's own font size, which must be set by
                    // then.
                    style.line_height = Length::Px(static_cast<float>(length->Resolve(style.font_size)));
                    return true;
                  },
                  [](const Style& style) {
                    if (style.line_height.is_auto()) return std::string("normal");
                    if (style.line_height.unit == Length::Unit::kPercent) {
                      // Turned back into the plain factor, 150% into "1.5". Written with a "%" it
                      // would be parsed as a fixed length and lose its meaning as a multiple.
                      return FormatNumber(style.line_height.value / 100);
                    }
                    return LengthText(style.line_height);
                  }});
  list.push_back(KeywordLonghand("text-align", &Style::text_align, kTextAligns));
  list.push_back(KeywordLonghand("white-space", &Style::white_space, kWhiteSpaces));
  list.push_back(KeywordLonghand("list-style-type", &Style::list_style_type, kListStyleTypes));
  list.push_back(KeywordLonghand("list-style-position", &Style::list_style_position, kListStylePositions));
  list.push_back({"visibility",
                  [](std::string_view value, const Context&, Style& style) {
                    const std::string lower = base::ToLowerASCII(value);
                    if (lower != "visible" && lower != "hidden" && lower != "collapse") return false;
                    // "collapse" is accepted but stored as hidden, and is written back that way.
                    style.visible = lower == "visible";
                    return true;
                  },
                  [](const Style& style) { return std::string(style.visible ? "visible" : "hidden"); }});
  list.push_back({"text-decoration-line",
                  [](std::string_view value, const Context&, Style& style) {
                    // Both start as false, so a new value replaces the earlier lines instead of
                    // adding to them.
                    bool underline = false, line_through = false;
                    for (std::string_view part : Components(value)) {
                      const std::string lower = base::ToLowerASCII(part);
                      if (lower == "underline") {
                        underline = true;
                      } else if (lower == "line-through") {
                        // "overline" and "blink" are valid words that leave no trace in the style,
                        // so a value of "overline" alone is written back as "none".
                        line_through = true;
                      } else if (lower != "none" && lower != "overline" && lower != "blink") {
                        // Leaves before either field is set, so an unknown word changes nothing.
                        return false;
                      }
                    }
                    style.underline = underline;
                    style.line_through = line_through;
                    return true;
                  },
                  [](const Style& style) {
                    if (!style.underline && !style.line_through) return std::string("none");
                    if (style.underline && style.line_through) return std::string("underline line-through");
                    return std::string(style.underline ? "underline" : "line-through");
                  }});
  list.push_back({"opacity",
                  [](std::string_view value, const Context&, Style& style) {
                    std::string_view unit;
                    std::optional<double> number = ParseNumber(value, &unit);
                    if (!number || (unit != "" && unit != "%")) return false;
                    // 50% becomes 0.5, and values beyond the range are pulled to 0 or 1 instead of
                    // being refused.
                    style.opacity = static_cast<float>(std::clamp(unit == "%" ? *number / 100 : *number, 0.0, 1.0));
                    return true;
                  },
                  [](const Style& style) { return FormatNumber(style.opacity); }});
  list.push_back({"break-before",
                  [](std::string_view value, const Context&, Style& style) {
                    const std::string lower = base::ToLowerASCII(value);
                    // The legacy page-break-before's "always" means a page too.
                    const bool page = lower == "page" || lower == "always" || lower == "left" || lower == "right" ||
                                      lower == "recto" || lower == "verso";
                    // The "avoid" and "column" values are valid but not kept: they clear the flag
                    // just as "auto" does and are written back as "auto".
                    if (!page && lower != "auto" && lower != "avoid" && lower != "avoid-page" && lower != "column" &&
                        lower != "avoid-column") {
                      return false;
                    }
                    style.break_before_page = page;
                    return true;
                  },
                  [](const Style& style) { return std::string(style.break_before_page ? "page" : "auto"); }});
  list.push_back(KeywordLonghand("overflow-x", &Style::overflow_x, kOverflows));
  list.push_back(KeywordLonghand("overflow-y", &Style::overflow_y, kOverflows));
  list.push_back(
      {"z-index",
       [](std::string_view value, const Context&, Style& style) {
         if (base::ToLowerASCII(value) == "auto") {
           // The flag tells "auto" from an index of 0; the number alone could not.
           style.has_z_index = false;
           style.z_index = 0;
           return true;
         }
         std::optional<double> number = ParseNumber(value);
         // Only whole numbers are accepted, judged by value: "2.0" passes and "1.5" does not.
         if (!number || std::floor(*number) != *number) return false;
         style.has_z_index = true;
         // Clamped while still a double, because converting a double that an int cannot hold is
         // undefined.
         style.z_index = static_cast<int>(std::clamp(*number, -2147483647.0, 2147483647.0));
         return true;
       },
       [](const Style& style) { return style.has_z_index ? std::to_string(style.z_index) : std::string("auto"); }});
  list.push_back(KeywordLonghand("flex-direction", &Style::flex_direction, kFlexDirections));
  list.push_back({"flex-wrap",
                  [](std::string_view value, const Context&, Style& style) {
                    const std::string lower = base::ToLowerASCII(value);
                    if (lower != "nowrap" && lower != "wrap" && lower != "wrap-reverse") return false;
                    // Both wrapping values set the same flag, so "wrap-reverse" is handled and
                    // written back as "wrap".
                    style.flex_wrap = lower != "nowrap";
                    return true;
                  },
                  [](const Style& style) { return std::string(style.flex_wrap ? "wrap" : "nowrap"); }});
  list.push_back(KeywordLonghand("justify-content", &Style::justify_content, kJustifications));
  list.push_back(KeywordLonghand("align-items", &Style::align_items, kAlignments));
  // The same keywords as align-items with "auto" in front. It is static because the row built from
  // it keeps a reference to it after this function returns.
  static const Keywords<Align> kSelfAlignments = [] {
    Keywords<Align> keywords = {{"auto", Align::kAuto}};
    keywords.insert(keywords.end(), kAlignments.begin(), kAlignments.end());
    return keywords;
  }();
  list.push_back(KeywordLonghand("align-self", &Style::align_self, kSelfAlignments));
  // The last argument refuses negative factors, here and for flex-shrink.
  list.push_back(NumberLonghand("flex-grow", &Style::flex_grow, false));
  list.push_back(NumberLonghand("flex-shrink", &Style::flex_shrink, false));
  list.push_back(LengthLonghand(
      "flex-basis", [](Style& s) -> Length& { return s.flex_basis; }, kAllowAuto | kAllowPercent));
  list.push_back({"row-gap",
                  [](std::string_view value, const Context& context, Style& style) {
                    std::optional<Length> length = ParseLength(value, context, 0);
                    // "normal" is no length, so the line above gives nullopt for it and this one
                    // puts 0 in its place. Percentages are refused, since the field holds plain
                    // pixels.
                    if (base::ToLowerASCII(value) == "normal") length = Length::Px(0);
                    if (length) style.row_gap = length->value;
                    return length.has_value();
                  },
                  [](const Style& style) { return FormatNumber(style.row_gap) + "px"; }});
  list.push_back({"column-gap",
                  [](std::string_view value, const Context& context, Style& style) {
                    std::optional<Length> length = ParseLength(value, context, 0);
                    if (base::ToLowerASCII(value) == "normal") length = Length::Px(0);
                    if (length) style.column_gap = length->value;
                    return length.has_value();
                  },
                  [](const Style& style) { return FormatNumber(style.column_gap) + "px"; }});
  return list;
}

// Builds the table on the first call. It does not change afterwards, so pointers to its rows and
// views of their names stay valid.
const std::vector<Longhand>& Longhands() {
  static const std::vector<Longhand> longhands = MakeLonghands();
  return longhands;
}

// Compares names exactly, so they must come in lower case. Returns null for an unknown name and
// for shorthands, which is how ApplyDeclaration tells the two kinds apart.
const Longhand* FindLonghand(std::string_view name) {
  for (const Longhand& longhand : Longhands()) {
    if (longhand.name == name) return &longhand;
  }
  return nullptr;
}

// The longhands and their values a shorthand's value expands to; nullopt for a value that does not parse.
using Expansion = std::vector<std::pair<std::string, std::string>>;

// "a b c d" box values: top, right, bottom, left from one to four components.
std::optional<Expansion> ExpandBox(std::string_view value, const std::string& prefix, const std::string& suffix) {
  // A side left out copies the opposite one, or the top when only one value is given: "1px 2px"
  // gives 1, 2, 1, 2 and "1px 2px 3px" gives 1, 2, 3, 2. The parts are not checked here; the
  // longhands' parsers do that.
  std::vector<std::string_view> parts = Components(value);
  if (parts.empty() || parts.size() > 4) return std::nullopt;
  const size_t n = parts.size();
  // The order of these declarations matters, as `left` reads `right` and both others read `top`.
  const std::string_view top = parts[0], right = n > 1 ? parts[1] : top, bottom = n > 2 ? parts[2] : top,
                         left = n > 3 ? parts[3] : right;
  return Expansion{{prefix + "top" + suffix, std::string(top)},
                   {prefix + "right" + suffix, std::string(right)},
                   {prefix + "bottom" + suffix, std::string(bottom)},
                   {prefix + "left" + suffix, std::string(left)}};
}

bool IsBorderStyle(std::string_view part) { return ParseKeyword(part, kBorderStyles).has_value(); }

// Judges by the first character only. Something like "1foo" passes here and is then refused by the
// parser of the width, which fails the whole border; "-1px" is already turned away here.
bool LooksLikeWidth(std::string_view part) {
  const std::string lower = base::ToLowerASCII(part);
  if (lower == "thin" || lower == "medium" || lower == "thick") return true;
  return !lower.empty() && (std::isdigit(static_cast<unsigned char>(lower[0])) || lower[0] == '.');
}

// "1px solid red" for the given sides.
std::optional<Expansion> ExpandBorder(std::string_view value, const std::vector<std::string>& sides) {
  // Parts left out fall back to these values, so "border: 0" also resets the style and the colour.
  std::string width = "medium", line = "none", color = "currentcolor";
  for (std::string_view part : Components(value)) {
    // The parts may come in any order, as each is recognised by its form. When two are of the same
    // kind the later one counts.
    if (IsBorderStyle(part)) {
      line = std::string(part);
    } else if (LooksLikeWidth(part)) {
      width = std::string(part);
    } else if (ParseCssColorString(part) || base::ToLowerASCII(part) == "currentcolor") {
      color = std::string(part);
    } else {
      return std::nullopt;
    }
  }
  Expansion expansion;
  for (const std::string& side : sides) {
    expansion.push_back({"border-" + side + "-width", width});
    expansion.push_back({"border-" + side + "-style", line});
    expansion.push_back({"border-" + side + "-color", color});
  }
  return expansion;
}

// Works on text alone and touches no style. Most parts are passed on unchecked, so an expansion
// may still fail when its longhands are parsed. An unknown property gives nullopt, just like a bad
// value.
std::optional<Expansion> ExpandShorthand(std::string_view property, std::string_view value) {
  const std::string name(property);
  if (name == "margin" || name == "padding") return ExpandBox(value, name + "-", "");
  // With an empty prefix and suffix the names are the bare sides, which are the longhands of
  // inset.
  if (name == "inset") return ExpandBox(value, "", "");
  if (name == "border-width" || name == "border-style" || name == "border-color") {
    // Cuts off "border" and keeps "-width", so that the names become "border-top-width" and so on.
    return ExpandBox(value, "border-", name.substr(6));
  }
  if (name == "border") return ExpandBorder(value, {"top", "right", "bottom", "left"});
  for (std::string_view side : kSides) {
    if (name == "border-" + std::string(side)) return ExpandBorder(value, {std::string(side)});
  }
  if (name == "border-radius") {
    // Elliptical radii ("a / b") keep their horizontal part.
    const std::string_view horizontal = value.substr(0, value.find('/'));
    // Only the order of the four values is used, not the side names that come with them. "4px 8px"
    // gives top left 4, top right 8, bottom right 4 and bottom left 8.
    std::optional<Expansion> box = ExpandBox(horizontal, "", "");
    if (!box) return std::nullopt;
    Expansion expansion;
    for (int corner = 0; corner < 4; ++corner) {
      expansion.push_back({"border-" + std::string(kCorners[corner]) + "-radius", (*box)[corner].second});
    }
    return expansion;
  }
  if (name == "page-break-before") return Expansion{{"break-before", std::string(value)}};
  if (name == "overflow") {
    std::vector<std::string_view> parts = Components(value);
    if (parts.empty() || parts.size() > 2) return std::nullopt;
    // A single value goes to both axes; of two, the first is the horizontal one.
    return Expansion{{"overflow-x", std::string(parts[0])},
                     {"overflow-y", std::string(parts.size() > 1 ? parts[1] : parts[0])}};
  }
  if (name == "gap") {
    std::vector<std::string_view> parts = Components(value);
    if (parts.empty() || parts.size() > 2) return std::nullopt;
    // The first value is the gap between rows; a single one serves for both.
    return Expansion{{"row-gap", std::string(parts[0])},
                     {"column-gap", std::string(parts.size() > 1 ? parts[1] : parts[0])}};
  }
  if (name == "text-decoration") {
    std::string lines;
    for (std::string_view part : Components(value)) {
      const std::string lower = base::ToLowerASCII(part);
      // Other words, such as a colour or a line style, are dropped without failing: "underline
      // dotted red" keeps "underline".
      if (lower == "underline" || lower == "line-through" || lower == "overline" || lower == "none") {
        lines += (lines.empty() ? "" : " ") + lower;
      }
    }
    return Expansion{{"text-decoration-line", lines.empty() ? "none" : lines}};
  }
  if (name == "list-style") {
    // [type] [position] [image]; images are not drawn, and "none" is the type's unless a type is named.
    std::string type, position = "outside";
    bool none = false;
    for (std::string_view part : Components(value)) {
      const std::string lower = base::ToLowerASCII(part);
      // Must come before the lookup of types, whose list also has "none": that word is only
      // remembered here, so that "none square" still gives a square.
      if (lower == "none") {
        none = true;
      } else if (ParseKeyword(lower, kListStylePositions)) {
        position = lower;
      } else if (ParseKeyword(lower, kListStyleTypes)) {
        // A second type makes the whole value invalid.
        if (!type.empty()) return std::nullopt;
        type = lower;
      } else if (lower.rfind("url(", 0) != 0) {
        return std::nullopt;
      }
    }
    // A lone "none" removes the marker, while a value that names no type, such as "inside", gets
    // the default disc.
    if (type.empty()) type = none ? "none" : "disc";
    return Expansion{{"list-style-type", type}, {"list-style-position", position}};
  }
  if (name == "flex-flow") {
    Expansion expansion;
    for (std::string_view part : Components(value)) {
      const std::string lower = base::ToLowerASCII(part);
      // Sorted by the text: "wrap", "nowrap" and "wrap-reverse" all contain "wrap". Anything else
      // is passed to flex-direction, whose parser refuses words it does not know.
      expansion.push_back({lower.find("wrap") != std::string::npos ? "flex-wrap" : "flex-direction", lower});
    }
    return expansion;
  }
  if (name == "flex") {
    const std::string lower = base::ToLowerASCII(value);
    if (lower == "none") return Expansion{{"flex-grow", "0"}, {"flex-shrink", "0"}, {"flex-basis", "auto"}};
    if (lower == "auto") return Expansion{{"flex-grow", "1"}, {"flex-shrink", "1"}, {"flex-basis", "auto"}};
    if (lower == "initial") return Expansion{{"flex-grow", "0"}, {"flex-shrink", "1"}, {"flex-basis", "auto"}};
    std::vector<std::string_view> parts = Components(value);
    if (parts.empty() || parts.size() > 3) return std::nullopt;
    // One or two numbers and a basis; a lone number means a basis of 0.
    std::string grow = "1", shrink = "1", basis = "0px";
    size_t numbers = 0;
    for (std::string_view part : parts) {
      // The first number is the growth and the second the shrinkage. A third goes to the basis, so
      // "1 1 0" has a basis of 0, while "200px" alone has a unit, is no plain number and gives 1,
      // 1 and 200px.
      if (ParseNumber(part) && numbers < 2) {
        (numbers == 0 ? grow : shrink) = std::string(part);
        ++numbers;
      } else {
        basis = std::string(part);
      }
    }
    return Expansion{{"flex-grow", grow}, {"flex-shrink", shrink}, {"flex-basis", basis}};
  }
  if (name == "background") {
    // The colour layer is what painting builds; images, positions and repeats are not drawn yet.
    std::string color = "transparent";
    for (std::string_view part : Components(value)) {
      // Parts that are no colour are skipped, not refused, and the last colour counts. A value
      // without one, such as "none", therefore resets the background to transparent.
      if (ParseCssColorString(part)) color = std::string(part);
    }
    return Expansion{{"background-color", color}};
  }
  if (name == "font") {
    // [style] [variant] [weight] size[/line-height] family
    std::vector<std::string_view> parts = Components(value);
    // What the value leaves out goes back to normal. The code below changes these entries by
    // position, 0 for the style, 1 for the weight and 2 for the line height, so their order must
    // stay.
    Expansion expansion{{"font-style", "normal"}, {"font-weight", "normal"}, {"line-height", "normal"}};
    size_t i = 0;
    for (; i < parts.size(); ++i) {
      const std::string lower = base::ToLowerASCII(parts[i]);
      if (lower == "italic" || lower == "oblique") {
        expansion[0].second = lower;
      } else if (lower == "bold" || lower == "bolder" || lower == "lighter" ||
                 (ParseNumber(lower) && lower.size() == 3)) {
        expansion[1].second = lower;
      } else if (lower != "normal" && lower != "small-caps") {
        break;
      }
    }
    // Only keywords were found; without a size the value is not valid.
    if (i >= parts.size()) return std::nullopt;
    std::string_view size = parts[i];
    // "16px/1.5" is one part, as there is no white space in it; it is cut into the size "16px" and
    // the line height "1.5".
    if (const size_t slash = size.find('/'); slash != std::string_view::npos) {
      expansion[2].second = std::string(size.substr(slash + 1));
      size = size.substr(0, slash);
    }
    expansion.push_back({"font-size", std::string(size)});
    // The family is the rest of the text, commas and all.
    const size_t family_start = static_cast<size_t>(parts[i].data() + parts[i].size() - value.data());
    const std::string family(value.substr(SkipWhitespace(value, family_start)));
    // A family is required, so a size on its own is refused.
    if (family.empty()) return std::nullopt;
    expansion.push_back({"font-family", family});
    return expansion;
  }
  return std::nullopt;
}

// Sets one longhand. The keywords that every property takes are dealt with here, so the parsers in
// the table do not have to know them.
bool ApplyLonghand(const Longhand& longhand, std::string_view value, const Style& parent,
                   const LengthEnvironment& environment, Style& style) {
  const std::string lower = base::ToLowerASCII(value);
  if (lower == "inherit" || lower == "initial" || lower == "unset" || lower == "revert") {
    static const Style kInitial;
    // The table has no mark for properties that inherit. It is found out by asking what a child of
    // the parent would start with: if that is written the same as the parent's own value, the
    // parent's value is used.
    const bool inherited_property = longhand.write(layout::InheritedStyle(parent)) == longhand.write(parent);
    // "unset" and "revert" are treated alike: they take the parent's value for a property that
    // inherits and the initial one for the rest.
    const bool from_parent = lower == "inherit" || (lower != "initial" && inherited_property);
    const Style& source = from_parent ? parent : kInitial;
    // The value is copied as text, written from the source and parsed into the style, so one path
    // serves fields of every type. The written lengths are in pixels or percent, so the font size
    // given here does not alter them.
    return longhand.parse(longhand.write(source), Context{parent, environment, parent.font_size}, style);
  }
  // An em in font-size counts from the parent, elsewhere from the element itself. With a parent of
  // 16 pixels, "font-size: 2em" gives 32, and then "width: 2em" gives 64.
  const Context context{parent, environment, longhand.name == "font-size" ? parent.font_size : style.font_size};
  return longhand.parse(value, context, style);
}

}  // namespace

bool ApplyDeclaration(std::string_view property, std::string_view value, const Style& parent,
                      const LengthEnvironment& environment, Style& style) {
  if (const Longhand* longhand = FindLonghand(property)) {
    return ApplyLonghand(*longhand, value, parent, environment, style);
  }
  const std::string lower = base::ToLowerASCII(value);
  if (lower == "inherit" || lower == "initial" || lower == "unset" || lower == "revert") {
    const std::vector<std::string_view> longhands = LonghandsOf(property);
    // These keywords are no part of a shorthand's own syntax, so each longhand gets the keyword
    // itself. The lookup cannot give null, because LonghandsOf takes its names from the table.
    for (std::string_view name : longhands) ApplyLonghand(*FindLonghand(name), value, parent, environment, style);
    // An empty list means that the property is unknown, which is reported as a failure.
    return !longhands.empty();
  }
  std::optional<Expansion> expansion = ExpandShorthand(property, value);
  if (!expansion) return false;
  // A shorthand applies whole or not at all.
  Style changed = style;
  for (const auto& [name, part] : *expansion) {
    const Longhand* longhand = FindLonghand(name);
    // One part that is refused ends the work on the copy, and the caller's style keeps its earlier
    // values.
    if (!longhand || !ApplyLonghand(*longhand, part, parent, environment, changed)) return false;
  }
  style = std::move(changed);
  return true;
}

// The views point to names held by the table, so they stay valid after the call. A longhand gives
// just itself and an unknown property an empty list.
std::vector<std::string_view> LonghandsOf(std::string_view property) {
  if (const Longhand* longhand = FindLonghand(property)) return {longhand->name};
  // A sample value of the right shape names the longhands a shorthand expands to.
  static const std::vector<std::pair<std::string_view, std::string_view>> kSamples = {
      {"margin", "0"},
      {"padding", "0"},
      {"inset", "0"},
      {"border-width", "0"},
      {"border-style", "none"},
      {"border-color", "red"},
      {"border", "0"},
      {"border-top", "0"},
      {"border-right", "0"},
      {"border-bottom", "0"},
      {"border-left", "0"},
      {"border-radius", "0"},
      {"overflow", "visible"},
      {"gap", "0"},
      {"text-decoration", "none"},
      {"flex", "none"},
      {"flex-flow", "row nowrap"},
      {"list-style", "disc"},
      {"background", "red"},
      {"font", "16px serif"},
      {"page-break-before", "auto"},
  };
  for (const auto& [name, sample] : kSamples) {
    if (name != property) continue;
    std::vector<std::string_view> names;
    const std::optional<Expansion> expansion = ExpandShorthand(name, sample);
    // The expansion is used without a check, so each sample above must parse and yield only names
    // that the table has. A shorthand added to ExpandShorthand needs a sample too, or "inherit"
    // and the like will fail for it. The names come from the table because the strings of the
    // expansion die here.
    for (const auto& [longhand, ignored] : *expansion) names.push_back(FindLonghand(longhand)->name);
    return names;
  }
  return {};
}

// Gives an empty string for a shorthand or an unknown name.
std::string PropertyValueText(const Style& style, std::string_view longhand) {
  const Longhand* found = FindLonghand(longhand);
  return found ? found->write(style) : std::string();
}

// Names in the order of the table, with font-size first; collected once on the first call.
const std::vector<std::string_view>& AllLonghands() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (const Longhand& longhand : Longhands()) list.push_back(longhand.name);
    return list;
  }();
  return names;
}

// Lists the properties that differ from a default style, in table order and joined with "; ". A
// default style gives an empty string.
std::string StyleText(const Style& style) {
  static const Style kInitial;
  std::string text;
  for (const Longhand& longhand : Longhands()) {
    std::string value = longhand.write(style);
    // Compares the written texts, so two values that are written alike count as equal.
    if (value == longhand.write(kInitial)) continue;
    if (!text.empty()) text.append("; ");
    text.append(longhand.name).append(": ").append(value);
  }
  return text;
}

}  // namespace css
