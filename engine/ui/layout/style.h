#pragma once

// The computed values of one box, as the cascade leaves them for layout and painting: lengths are CSS pixels or
// percentages (em, rem, pt and the other units are resolved by then), colours 32-bit ARGB. A property layout
// does not build has no field here: it is ignored as an unknown one is.

#include <array>
#include <cstdint>
#include <string>

namespace layout {

struct Length {
  enum class Unit : uint8_t { kAuto, kPx, kPercent };
  Unit unit = Unit::kAuto;
  float value = 0;

  static Length Auto() { return {}; }
  static Length Px(float px) { return {Unit::kPx, px}; }
  static Length Percent(float percent) { return {Unit::kPercent, percent}; }
  bool is_auto() const { return unit == Unit::kAuto; }
  // Pixels against `base` (a percentage's 100%); `if_auto` for auto.
  double Resolve(double base, double if_auto = 0) const {
    switch (unit) {
      case Unit::kPx:
        return value;
      case Unit::kPercent:
        return base * value / 100;
      case Unit::kAuto:
        break;
    }
    return if_auto;
  }
  bool operator==(const Length&) const = default;
};

enum class Display : uint8_t {
  kNone,
  kBlock,
  kInline,
  kInlineBlock,
  kFlex,
  kInlineFlex,
  kListItem,
  kTable,
  kTableRow,
  kTableCell,
  kTableRowGroup
};
enum class Position : uint8_t { kStatic, kRelative, kAbsolute, kFixed };
enum class Float : uint8_t { kNone, kLeft, kRight };
enum class Clear : uint8_t { kNone, kLeft, kRight, kBoth };
enum class BoxSizing : uint8_t { kContentBox, kBorderBox };
enum class BorderStyle : uint8_t { kNone, kSolid, kDashed, kDotted, kDouble };
enum class TextAlign : uint8_t { kStart, kLeft, kRight, kCenter, kJustify };
enum class WhiteSpace : uint8_t { kNormal, kNoWrap, kPre, kPreWrap, kPreLine };
enum class Overflow : uint8_t { kVisible, kHidden, kScroll, kAuto };
enum class FlexDirection : uint8_t { kRow, kRowReverse, kColumn, kColumnReverse };
enum class ListStyleType : uint8_t {
  kDisc,
  kCircle,
  kSquare,
  kDecimal,
  kDecimalLeadingZero,
  kLowerAlpha,
  kUpperAlpha,
  kLowerRoman,
  kUpperRoman,
  kNone
};
enum class ListStylePosition : uint8_t { kOutside, kInside };
// The alignments of justify-content, align-items and align-self; kAuto only for align-self.
enum class Align : uint8_t {
  kAuto,
  kStretch,
  kStart,
  kEnd,
  kCenter,
  kBaseline,
  kSpaceBetween,
  kSpaceAround,
  kSpaceEvenly
};

// Sides in the order top, right, bottom, left; corners top-left, top-right, bottom-right, bottom-left.
enum Side { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

struct Style {
  Display display = Display::kInline;
  Position position = Position::kStatic;
  Float float_ = Float::kNone;
  Clear clear = Clear::kNone;
  BoxSizing box_sizing = BoxSizing::kContentBox;
  Length width, height;
  Length min_width = Length::Px(0), min_height = Length::Px(0);
  // Auto: none.
  Length max_width, max_height;
  std::array<Length, 4> margin = {Length::Px(0), Length::Px(0), Length::Px(0), Length::Px(0)};
  std::array<Length, 4> padding = {Length::Px(0), Length::Px(0), Length::Px(0), Length::Px(0)};
  // Offsets of positioned boxes (top, right, bottom, left).
  std::array<Length, 4> inset;
  // Widths as declared (initially medium); layout takes a side whose style is none as 0 wide.
  std::array<float, 4> border_width = {3, 3, 3, 3};
  std::array<BorderStyle, 4> border_style = {BorderStyle::kNone, BorderStyle::kNone, BorderStyle::kNone,
                                             BorderStyle::kNone};
  // Absent colours are the text colour (currentColor), resolved by the cascade.
  std::array<uint32_t, 4> border_color = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
  std::array<Length, 4> border_radius = {Length::Px(0), Length::Px(0), Length::Px(0), Length::Px(0)};

  uint32_t background_color = 0;

  // Inherited.
  uint32_t color = 0xFF000000;
  // A font-family list as written, commas included.
  std::string font_family = "serif";
  float font_size = 16;
  int font_weight = 400;
  bool italic = false;
  // Auto: normal; a percentage here is a multiple of the font size.
  Length line_height;
  TextAlign text_align = TextAlign::kStart;
  ListStyleType list_style_type = ListStyleType::kDisc;
  ListStylePosition list_style_position = ListStylePosition::kOutside;
  WhiteSpace white_space = WhiteSpace::kNormal;
  bool visible = true;
  // Not inherited, but propagated to the text inside.
  bool underline = false;
  bool line_through = false;

  // Printed, the box starts a new page.
  bool break_before_page = false;

  float opacity = 1;
  Overflow overflow_x = Overflow::kVisible, overflow_y = Overflow::kVisible;
  // Auto is absent.
  bool has_z_index = false;
  int z_index = 0;

  FlexDirection flex_direction = FlexDirection::kRow;
  bool flex_wrap = false;
  Align justify_content = Align::kStart;
  Align align_items = Align::kStretch;
  Align align_self = Align::kAuto;
  float flex_grow = 0;
  float flex_shrink = 1;
  Length flex_basis;
  float row_gap = 0, column_gap = 0;

  bool operator==(const Style&) const = default;
};

}  // namespace layout
