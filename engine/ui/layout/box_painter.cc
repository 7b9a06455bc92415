/*
 * Turns the flat list of steps from PaintOrder into cairo and pango calls. PaintBoxTree runs each
 * ordinary step under its own clip and scroll offset and takes both back afterwards, while group
 * steps bracket the steps between them and are composited with the box's opacity. A decoration
 * step paints from back to front: background, borders, image, then the list marker. The helpers
 * share the context's current path and source, so each one sets its own colour or surface before
 * it draws.
 */
#include "engine/ui/layout/box_painter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/ui/layout/font_description.h"
#include "engine/ui/layout/inline_content.h"
#include "engine/ui/layout/paint_order.h"

namespace layout {

namespace {

// The colour is packed as alpha, red, green, blue from the top byte down: 0x80FF0000 is red at
// alpha 128/255, about one half. Cairo takes the components without premultiplied alpha.
void SetColor(cairo_t* context, uint32_t argb) {
  cairo_set_source_rgba(context, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        ((argb >> 24) & 0xFF) / 255.0);
}

struct Rect {
  double x, y, width, height;
};

// Corner radii (top-left, top-right, bottom-right, bottom-left), scaled down together where neighbours
// would overlap.
std::array<double, 4> CornerRadii(const Style& style, const Rect& rect) {
  std::array<double, 4> radii;
  for (int corner = 0; corner < 4; ++corner) {
    // Percentages count against the shorter side, so 50% on a 100 by 40 box gives 20 and not an
    // ellipse. Negative results become 0.
    radii[corner] = std::max(0.0, style.border_radius[corner].Resolve(std::min(rect.width, rect.height)));
  }
  // One factor for all four corners keeps their proportions. Four radii of 60 on a 100 by 200 box
  // add up to 120 along the top, so the scale is 100/120 and each radius becomes 50.
  double scale = 1;
  auto fit = [&](double a, double b, double length) {
    if (a + b > length && a + b > 0) scale = std::min(scale, length / (a + b));
  };
  fit(radii[0], radii[1], rect.width);
  fit(radii[3], radii[2], rect.width);
  fit(radii[0], radii[3], rect.height);
  fit(radii[1], radii[2], rect.height);
  for (double& radius : radii) radius *= scale;
  return radii;
}

// Adds a closed outline to the current path without clearing it, so that two outlines can be
// combined. The arcs run clockwise from the top right corner, and cairo_arc itself draws the
// straight edge from the end of the previous arc. The new sub-path keeps the first arc from being
// joined to an earlier point.
void RoundedRectPath(cairo_t* context, const Rect& rect, const std::array<double, 4>& radii) {
  const double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  cairo_new_sub_path(context);
  cairo_arc(context, x + w - radii[1], y + radii[1], radii[1], -M_PI / 2, 0);
  cairo_arc(context, x + w - radii[2], y + h - radii[2], radii[2], 0, M_PI / 2);
  cairo_arc(context, x + radii[3], y + h - radii[3], radii[3], M_PI / 2, M_PI);
  cairo_arc(context, x + radii[0], y + radii[0], radii[0], M_PI, 3 * M_PI / 2);
  cairo_close_path(context);
}

// The border widths are an argument, not read from the box, because an inline box's fragments are
// painted with a different set than its border field holds.
void PaintDecorations(cairo_t* context, const Box& box, const Rect& rect, const std::array<double, 4>& border) {
  const Style& style = box.style;
  const std::array<double, 4> radii = CornerRadii(style, rect);
  // A background with zero alpha is skipped.
  if (style.background_color >> 24) {
    RoundedRectPath(context, rect, radii);
    SetColor(context, style.background_color);
    cairo_fill(context);
  }
  if (border[kTop] + border[kRight] + border[kBottom] + border[kLeft] <= 0) return;
  const Rect inner{rect.x + border[kLeft], rect.y + border[kTop],
                   std::max(0.0, rect.width - border[kLeft] - border[kRight]),
                   std::max(0.0, rect.height - border[kTop] - border[kBottom])};
  // An inner corner loses the thicker of its two adjacent borders: radius 10 with a top border of
  // 2 and a left one of 4 leaves 6. A border thicker than the radius gives a square inner corner.
  const std::array<double, 4> inner_radii = {std::max(0.0, radii[0] - std::max(border[kTop], border[kLeft])),
                                             std::max(0.0, radii[1] - std::max(border[kTop], border[kRight])),
                                             std::max(0.0, radii[2] - std::max(border[kBottom], border[kRight])),
                                             std::max(0.0, radii[3] - std::max(border[kBottom], border[kLeft]))};
  // Clips to the ring between the outer and inner outlines: under the even-odd rule the area
  // inside both counts twice and drops out. The rule must be set before the clip is taken, and the
  // restore at the end undoes both. Sides can then be drawn as plain shapes and still follow the
  // rounded corners.
  cairo_save(context);
  RoundedRectPath(context, rect, radii);
  RoundedRectPath(context, inner, inner_radii);
  cairo_set_fill_rule(context, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(context);
  const double x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
  const double ix0 = inner.x, iy0 = inner.y, ix1 = inner.x + inner.width, iy1 = inner.y + inner.height;
  // Each side's trapezoid, out to the corners' diagonals.
  const std::array<std::array<double, 8>, 4> sides = {{
      {x0, y0, x1, y0, ix1, iy0, ix0, iy0},
      {x1, y0, x1, y1, ix1, iy1, ix1, iy0},
      {x1, y1, x0, y1, ix0, iy1, ix1, iy1},
      {x0, y1, x0, y0, ix0, iy0, ix0, iy1},
  }};
  // The trapezoids stand in the same order as the border arrays: top, right, bottom, left. On a
  // 100 by 50 box with borders of 10, the top one runs (0,0), (100,0), (90,10), (10,10), so sides
  // of different colours meet on the diagonal.
  for (int side = 0; side < 4; ++side) {
    if (border[side] <= 0 || style.border_style[side] == BorderStyle::kNone) continue;
    SetColor(context, style.border_color[side]);
    const auto& p = sides[side];
    const BorderStyle line = style.border_style[side];
    if (line == BorderStyle::kDashed || line == BorderStyle::kDotted) {
      // Along the side's middle line.
      const double half = border[side] / 2;
      // A single dash length serves for both the stroke and the gap: a dashed border of 2 draws 6
      // and skips 6, a dotted one draws 2 and skips 2. The line runs half a width inside the edge,
      // so its stroke covers the border's full thickness.
      const double dash = line == BorderStyle::kDashed ? 3 * border[side] : border[side];
      cairo_save(context);
      cairo_set_line_width(context, border[side]);
      cairo_set_dash(context, &dash, 1, 0);
      if (side == kTop) {
        cairo_move_to(context, x0, y0 + half);
        cairo_line_to(context, x1, y0 + half);
      } else if (side == kBottom) {
        cairo_move_to(context, x0, y1 - half);
        cairo_line_to(context, x1, y1 - half);
      } else if (side == kLeft) {
        cairo_move_to(context, x0 + half, y0);
        cairo_line_to(context, x0 + half, y1);
      } else {
        cairo_move_to(context, x1 - half, y0);
        cairo_line_to(context, x1 - half, y1);
      }
      cairo_stroke(context);
      cairo_restore(context);
      continue;
    }
    // Every style other than dashed, dotted and none is filled solid.
    cairo_move_to(context, p[0], p[1]);
    for (int i = 2; i < 8; i += 2) cairo_line_to(context, p[i], p[i + 1]);
    cairo_close_path(context);
    cairo_fill(context);
  }
  cairo_restore(context);
}

// A replaced element's pixels, scaled to its content box.
void PaintImage(cairo_t* context, const gfx::Bitmap& image, const gfx::RectF& content) {
  if (image.empty() || image.color_type() != gfx::ColorType::kBgra8888 || content.IsEmpty()) return;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width()));
  // Cairo accepts only a stride that fits its own alignment, so a bitmap whose rows are padded
  // differently is not drawn. Both formats below use 32 bits per pixel, so one stride stands for
  // either.
  if (stride != static_cast<int>(image.row_bytes())) return;
  // Cairo only reads the pixels while painting here, so it may read them where they are.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(image.pixels().data()),
      image.alpha_type() == gfx::AlphaType::kOpaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
      static_cast<int>(image.width()), static_cast<int>(image.height()), stride);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_save(context);
    // The clip is set before the scaling, in document units, and keeps the filter from drawing
    // past the content box. Translating before scaling puts the bitmap's first pixel on the
    // content box's corner; a bitmap 200 wide in a box 100 wide is scaled by 0.5.
    cairo_rectangle(context, content.x(), content.y(), content.width(), content.height());
    cairo_clip(context);
    cairo_translate(context, content.x(), content.y());
    cairo_scale(context, content.width() / image.width(), content.height() / image.height());
    cairo_set_source_surface(context, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_GOOD);
    cairo_paint(context);
    cairo_restore(context);
  }
  // Reached for a failed surface too, since cairo returns an error object that is released the
  // same way. The pixels stay the bitmap's.
  cairo_surface_destroy(surface);
}

// Where the first line of the box's content stands: its own lines' first baseline, else that of its first
// in-flow block child that has one.
std::optional<double> FirstBaseline(const Box& box) {
  if (box.lines) {
    // Pango gives the baseline from the top of its layout and in its own units, hence the division
    // and the added y.
    return box.lines->y + static_cast<double>(pango_layout_get_baseline(box.lines->layout())) / PANGO_SCALE;
  }
  for (const auto& child : box.children) {
    if (child->kind == Box::Kind::kText || child->kind == Box::Kind::kLineBreak || child->IsOutOfFlow() ||
        child->style.float_ != Float::kNone) {
      continue;
    }
    // Searches depth first, so a child without any line is passed over in favour of its next
    // sibling.
    if (std::optional<double> baseline = FirstBaseline(*child)) return baseline;
  }
  return std::nullopt;
}

// A list item's outside marker ends where its content box starts, on the baseline of its first line (or, with
// no line, where one would stand), in the item's font and colour.
void PaintOutsideMarker(cairo_t* context, const Box& box) {
  PangoLayout* layout = pango_layout_new(TextLayoutContext());
  PangoFontDescription* font = NewFontDescription(box.style);
  pango_layout_set_font_description(layout, font);
  // The layout keeps its own copy of the font description, so this one can be freed at once.
  pango_font_description_free(font);
  pango_layout_set_text(layout, box.marker.data(), static_cast<int>(box.marker.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double width = static_cast<double>(logical.width) / PANGO_SCALE;
  const double ascent = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
  const gfx::RectF content = box.ContentBox();
  // Without a line the marker's own ascent is used, which puts its top at the top of the content
  // box.
  const double baseline = FirstBaseline(box).value_or(content.y() + ascent);
  SetColor(context, box.style.color);
  // Pango draws from the layout's top left corner, so the baseline is turned back into a top edge.
  // A marker 12 wide beside content at x 40 starts at 28; with a baseline of 30 and an ascent of
  // 12 its top is at 18.
  cairo_move_to(context, content.x() - width, baseline - ascent);
  pango_cairo_show_layout(context, layout);
  g_object_unref(layout);
}

void PaintStepOf(cairo_t* context, const PaintStep& step) {
  const Box& box = *step.box;
  switch (step.kind) {
    // Group steps ignore visibility, so each push keeps its pop and visible descendants of a
    // hidden box still paint. Applying opacity to the finished group, not to each drawing call,
    // keeps overlapping contents from showing through one another.
    case PaintStep::Kind::kBeginGroup:
      cairo_push_group(context);
      return;
    case PaintStep::Kind::kEndGroup:
      cairo_pop_group_to_source(context);
      cairo_paint_with_alpha(context, std::clamp(static_cast<double>(box.style.opacity), 0.0, 1.0));
      return;
    case PaintStep::Kind::kLines:
      if (!box.style.visible || !box.lines) return;
      cairo_move_to(context, box.lines->x, box.lines->y);
      pango_cairo_show_layout(context, box.lines->layout());
      return;
    case PaintStep::Kind::kDecorations:
      break;
  }
  if (!box.style.visible || box.kind == Box::Kind::kText || box.kind == Box::Kind::kLineBreak) return;
  if (box.kind == Box::Kind::kElement && box.IsInlineLevel() && box.style.display == Display::kInline) {
    // An inline box's background reaches over its vertical padding and borders, which take no room in the line.
    for (const gfx::RectF& fragment : box.fragments) {
      // The fragment's height leaves out vertical padding and borders. With y 20, height 16,
      // padding of 3 and borders of 1, the painted rectangle starts at 16 and is 24 high.
      const Rect rect{
          fragment.x(), fragment.y() - box.padding[kTop] - box.border[kTop], fragment.width(),
          fragment.height() + box.padding[kTop] + box.border[kTop] + box.padding[kBottom] + box.border[kBottom]};
      PaintDecorations(context, box, rect, {box.border[kTop], 0, box.border[kBottom], 0});
    }
    return;
  }
  PaintDecorations(context, box, {box.x, box.y, box.width, box.height}, box.border);
  if (box.image) PaintImage(context, *box.image, box.ContentBox());
  if (!box.marker.empty()) PaintOutsideMarker(context, box);
}

}  // namespace

void PaintBoxTree(cairo_t* context, const Box& root) {
  cairo_save(context);
  for (const PaintStep& step : PaintOrder(root)) {
    const bool group_step = step.kind == PaintStep::Kind::kBeginGroup || step.kind == PaintStep::Kind::kEndGroup;
    // These run outside the save and restore below, because cairo's push and pop of a group save
    // and restore the state themselves. Wrapping each one separately would break the nesting.
    if (group_step) {
      PaintStepOf(context, step);
      continue;
    }
    if (step.clip.IsEmpty()) continue;
    cairo_save(context);
    // The clip is set before the translation, so scrolling moves the content and not the clip:
    // with scroll_y 30, a box at y 100 is drawn at 70 under an unmoved clip.
    cairo_rectangle(context, step.clip.x(), step.clip.y(), step.clip.width(), step.clip.height());
    cairo_clip(context);
    cairo_translate(context, -step.scroll_x, -step.scroll_y);
    PaintStepOf(context, step);
    cairo_restore(context);
  }
  cairo_restore(context);
}

}  // namespace layout
