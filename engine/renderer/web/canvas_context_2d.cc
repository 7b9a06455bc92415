/*
 * Keeps a canvas's pixels in a cairo ARGB32 image surface and turns drawing calls into cairo and
 * Pango operations on it. Colours, line style, alpha and font live in state_ and reach cairo only
 * when something is drawn, while the transform, the clip and the current path live in the cairo
 * context. Save and Restore therefore move two stacks in step, state_ copies in saved_ and cairo's
 * own. Rectangles, text and images draw through WithSeparatePath so that the path under
 * construction survives them. Whatever may alter pixels ends in Changed, which drops the bitmap
 * that Snapshot caches.
 */
#include "engine/renderer/web/canvas_context_2d.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "engine/base/logging.h"
#include "engine/renderer/css/property_values.h"
#include "engine/ui/layout/font_description.h"

namespace web {

namespace {

// One 8-bit channel as cairo's 0 to 1 range: Channel(0xFF2060A0, 16) picks 0x20, which is 32 /
// 255, about 0.125.
double Channel(uint32_t argb, int shift) { return ((argb >> shift) & 0xFF) / 255.0; }

// The parsed form of State::font's initial text, "10px sans-serif". The two must change together,
// or the font that scripts read back would differ from the one that draws.
layout::Style DefaultFontStyle() {
  layout::Style style;
  style.font_size = 10;
  style.font_family = "sans-serif";
  return style;
}

// Guards the drawing calls against NaN and infinity, which turn the whole call into a no-op. The
// bindings lean on this: they pass NaN for a missing argument.
bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// `layout` with the text in the style's font.
PangoLayout* SetText(PangoLayout* layout, const layout::Style& font_style, std::string_view text) {
  // The description can be freed at once because Pango copies it into the layout, and the text is
  // copied too, so `text` need not outlive the call. Returning the layout lets a caller wrap its
  // creation, and the caller still owns the reference.
  PangoFontDescription* font = layout::NewFontDescription(font_style);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

// Resize does the real setup. The surface and context pointers are still null here, so its release
// step has nothing to do.
CanvasContext2D::CanvasContext2D(int width, int height) {
  state_.font_style = DefaultFontStyle();
  Resize(width, height);
}

CanvasContext2D::~CanvasContext2D() {
  if (context_) cairo_destroy(context_);
  if (surface_) cairo_surface_destroy(surface_);
}

// Starts over with a fresh cairo context, so the transform, clip and path go along with the state
// and the saved stack. Afterwards surface_ and context_ are either both set or both null, which is
// why the other methods test just one of them.
void CanvasContext2D::Resize(int width, int height) {
  if (context_) cairo_destroy(context_);
  if (surface_) cairo_surface_destroy(surface_);
  context_ = nullptr;
  surface_ = nullptr;
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  state_ = State();
  state_.font_style = DefaultFontStyle();
  saved_.clear();
  // Has to run before the early returns below, or a canvas resized to nothing would hold on to a
  // bitmap of the old size.
  Changed();
  // Within the limits every bitmap has, so that a snapshot can always be made of it.
  const uint64_t bytes = static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_) * 4;
  // The byte count is taken in 64 bits because it can pass 32: 40000 x 30000 x 4 is 4.8 billion.
  // Snapshot's CHECK relies on these limits. width_ and height_ keep the requested size even when
  // no surface is made.
  if (width_ == 0 || height_ == 0 || width_ > static_cast<int>(gfx::Bitmap::kMaxDimension) ||
      height_ > static_cast<int>(gfx::Bitmap::kMaxDimension) || bytes > gfx::Bitmap::kMaxPixelBytes) {
    return;
  }
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  // Cairo reports failure through an error surface rather than a null pointer, so the status has
  // to be asked for and the error surface released like a real one.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return;
  }
  context_ = cairo_create(surface_);
}

// Parses into a fresh style based on the default font, not on the current one, so nothing of the
// previous font leaks into the new. state_ is written only after the parse succeeds, which keeps
// the text and its parsed style in agreement.
bool CanvasContext2D::SetFont(std::string_view font) {
  static const layout::Style kInitial;
  layout::Style style = DefaultFontStyle();
  if (!css::ApplyDeclaration("font", font, kInitial, css::LengthEnvironment(), style)) return false;
  state_.font = std::string(font);
  state_.font_style = std::move(style);
  return true;
}

void CanvasContext2D::Save() {
  if (!context_) return;
  // Deep enough for any drawing code, bounded against a loop that only saves.
  constexpr size_t kMaxSaved = 4096;
  // A save beyond the limit skips cairo_save as well. Pushing on one stack alone would make later
  // Restore calls pair a state with the wrong transform and clip.
  if (saved_.size() >= kMaxSaved) return;
  saved_.push_back(state_);
  cairo_save(context_);
}

void CanvasContext2D::Restore() {
  // An unmatched restore is dropped here, since cairo_restore without a matching save would put
  // the context into a lasting error state.
  if (!context_ || saved_.empty()) return;
  state_ = std::move(saved_.back());
  saved_.pop_back();
  cairo_restore(context_);
}

// Like Rotate and Scale, this acts in front of the transform already set, so it moves along the
// current, perhaps rotated, axes. Path points added earlier stay where they are, because cairo
// stores them already transformed.
void CanvasContext2D::Translate(double x, double y) {
  if (context_ && Finite({x, y})) cairo_translate(context_, x, y);
}

void CanvasContext2D::Rotate(double angle) {
  if (context_ && Finite({angle})) cairo_rotate(context_, angle);
}

void CanvasContext2D::Scale(double x, double y) {
  // A zero factor gives a matrix without an inverse, which is refused for the same reason as in
  // Transform.
  if (context_ && Finite({x, y}) && x != 0 && y != 0) cairo_scale(context_, x, y);
}

void CanvasContext2D::Transform(double a, double b, double c, double d, double e, double f) {
  if (!context_ || !Finite({a, b, c, d, e, f})) return;
  cairo_matrix_t matrix;
  // Cairo takes the six numbers in this same order, so a point goes to (a*x + c*y + e, b*x + d*y +
  // f). With (2, 0, 0, 3, 10, 20) the point (5, 5) lands on (20, 35).
  cairo_matrix_init(&matrix, a, b, c, d, e, f);
  // A transform that cannot be inverted would put cairo in an error state: nothing is drawn meanwhile.
  cairo_matrix_t inverse = matrix;
  // Inverting overwrites its argument, hence the test on a copy.
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return;
  cairo_transform(context_, &matrix);
}

void CanvasContext2D::SetTransform(double a, double b, double c, double d, double e, double f) {
  // Transform repeats this check, but it is needed before the reset below, so that a non-finite
  // argument leaves the old transform in place.
  if (!context_ || !Finite({a, b, c, d, e, f})) return;
  cairo_identity_matrix(context_);
  Transform(a, b, c, d, e, f);
}

// Colours are held unpremultiplied, as cairo_set_source_rgba expects them, and the global alpha
// multiplies the colour's own: 0x80FF0000 at a global alpha of 0.5 paints with 128 / 255 * 0.5,
// about 0.25. The clamp is there because state() hands out a reference through which any value can
// be stored. The caller must have checked context_.
void CanvasContext2D::SetSourceColor(uint32_t argb) {
  cairo_set_source_rgba(context_, Channel(argb, 16), Channel(argb, 8), Channel(argb, 0),
                        Channel(argb, 24) * std::clamp(state_.global_alpha, 0.0, 1.0));
}

// Copies the line style from state_ into cairo right before a stroke, so setters need only change
// state_. Any new stroking method has to call this first, or it draws with whatever the previous
// stroke left behind.
void CanvasContext2D::ApplyStroke() {
  cairo_set_line_width(context_, state_.line_width);
  cairo_set_line_cap(context_, state_.line_cap == LineCap::kRound    ? CAIRO_LINE_CAP_ROUND
                               : state_.line_cap == LineCap::kSquare ? CAIRO_LINE_CAP_SQUARE
                                                                     : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(context_, state_.line_join == LineJoin::kRound   ? CAIRO_LINE_JOIN_ROUND
                                : state_.line_join == LineJoin::kBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                       : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(context_, state_.miter_limit);
  SetSourceColor(state_.stroke_color);
}

template <typename Draw>
void CanvasContext2D::WithSeparatePath(Draw draw) {
  // The path needs this copy because cairo_save does not cover it. It is copied and appended in
  // user coordinates, so `draw` must leave the transform as it found it, or the path would come
  // back displaced. ClearRect and DrawImage use a nested save for what they change.
  cairo_path_t* path = cairo_copy_path(context_);
  cairo_new_path(context_);
  draw();
  cairo_new_path(context_);
  // A failed copy comes back as a path with an error status. It is not appended, as that would
  // pass its error on to the context, but it is still destroyed.
  if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(context_, path);
  cairo_path_destroy(path);
  Changed();
}

void CanvasContext2D::FillRect(double x, double y, double width, double height) {
  if (!context_ || !Finite({x, y, width, height})) return;
  // The fill rule left by an earlier Fill or Clip does not matter here, since a lone rectangle
  // fills the same under both.
  WithSeparatePath([&] {
    cairo_rectangle(context_, x, y, width, height);
    SetSourceColor(state_.fill_color);
    cairo_fill(context_);
  });
}

void CanvasContext2D::StrokeRect(double x, double y, double width, double height) {
  if (!context_ || !Finite({x, y, width, height})) return;
  WithSeparatePath([&] {
    cairo_rectangle(context_, x, y, width, height);
    ApplyStroke();
    cairo_stroke(context_);
  });
}

void CanvasContext2D::ClearRect(double x, double y, double width, double height) {
  if (!context_ || !Finite({x, y, width, height})) return;
  WithSeparatePath([&] {
    // The nested save confines the CLEAR operator to this one fill, otherwise later drawing would
    // erase as well. The transform and clip still apply, so only the part inside the clip becomes
    // transparent.
    cairo_save(context_);
    cairo_set_operator(context_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(context_, x, y, width, height);
    cairo_fill(context_);
    cairo_restore(context_);
  });
}

void CanvasContext2D::BeginPath() {
  if (context_) cairo_new_path(context_);
}

void CanvasContext2D::ClosePath() {
  // After closing, the current point is the start of the subpath, and a following LineTo continues
  // from there.
  if (context_ && cairo_has_current_point(context_)) cairo_close_path(context_);
}

void CanvasContext2D::MoveTo(double x, double y) {
  if (context_ && Finite({x, y})) cairo_move_to(context_, x, y);
}

void CanvasContext2D::LineTo(double x, double y) {
  if (!context_ || !Finite({x, y})) return;
  // A line without a start point starts there.
  if (cairo_has_current_point(context_)) {
    cairo_line_to(context_, x, y);
  } else {
    cairo_move_to(context_, x, y);
  }
}

void CanvasContext2D::Rect(double x, double y, double width, double height) {
  // Adds a closed subpath to the current path without drawing it; Fill, Stroke or Clip use it
  // later. The current point ends up at (x, y).
  if (context_ && Finite({x, y, width, height})) cairo_rectangle(context_, x, y, width, height);
}

void CanvasContext2D::Arc(double x, double y, double radius, double start, double end, bool anticlockwise) {
  if (!context_ || !Finite({x, y, radius, start, end}) || radius < 0) return;
  constexpr double kTurn = 2 * std::numbers::pi;
  // A sweep of a whole turn or more draws the whole circle, once.
  if (!anticlockwise && end - start >= kTurn) end = start + kTurn;
  if (anticlockwise && start - end >= kTurn) end = start - kTurn;
  if (anticlockwise) {
    cairo_arc_negative(context_, x, y, radius, start, end);
  } else {
    cairo_arc(context_, x, y, radius, start, end);
  }
}

void CanvasContext2D::QuadraticCurveTo(double cx, double cy, double x, double y) {
  if (!context_ || !Finite({cx, cy, x, y})) return;
  // Without a current point the curve starts at its own control point, as BezierCurveTo does with
  // its first one.
  if (!cairo_has_current_point(context_)) cairo_move_to(context_, cx, cy);
  double x0 = 0, y0 = 0;
  cairo_get_current_point(context_, &x0, &y0);
  // Cairo draws only cubic curves, so the quadratic is raised to an equal cubic by placing each
  // control point two thirds of the way from an end towards (cx, cy). With x0 = 0, cx = 30 and x =
  // 60 the control points are at 20 and 40.
  cairo_curve_to(context_, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                 y + 2.0 / 3 * (cy - y), x, y);
}

void CanvasContext2D::BezierCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  if (!context_ || !Finite({c1x, c1y, c2x, c2y, x, y})) return;
  if (!cairo_has_current_point(context_)) cairo_move_to(context_, c1x, c1y);
  cairo_curve_to(context_, c1x, c1y, c2x, c2y, x, y);
}

void CanvasContext2D::Fill(bool even_odd) {
  if (!context_) return;
  cairo_set_fill_rule(context_, even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  SetSourceColor(state_.fill_color);
  // The preserve variants here, in Stroke and in Clip keep the path, so that a script can fill and
  // then stroke the same outline. Only BeginPath or a resize empties it.
  cairo_fill_preserve(context_);
  Changed();
}

void CanvasContext2D::Stroke() {
  if (!context_) return;
  ApplyStroke();
  cairo_stroke_preserve(context_);
  Changed();
}

void CanvasContext2D::Clip(bool even_odd) {
  if (!context_) return;
  cairo_set_fill_rule(context_, even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  // Intersects with the clip already in force, so repeated calls can only shrink it; a Restore to
  // an earlier save or a resize widens it again. No pixel changes, so the cached snapshot stays
  // valid.
  cairo_clip_preserve(context_);
}

// Shared by FillText and StrokeText. Pango places a layout by its top left corner, so the anchor
// (x, y) is first converted to that corner from the layout's logical size, the alignment and the
// baseline.
void CanvasContext2D::ShowText(std::string_view text, double x, double y, bool stroke) {
  if (!context_ || !Finite({x, y})) return;
  PangoLayout* layout = SetText(pango_cairo_create_layout(context_), state_.font_style, text);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // Pango measures in units of 1 / PANGO_SCALE. A logical width of 51200 units is 50 at the scale
  // of 1024, so centred text at x = 100 starts at 75.
  const double advance = static_cast<double>(logical.width) / PANGO_SCALE;
  const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
  const double height = static_cast<double>(logical.height) / PANGO_SCALE;
  double left = x;
  switch (state_.text_align) {
    case TextAlign::kCenter:
      left = x - advance / 2;
      break;
    case TextAlign::kRight:
    case TextAlign::kEnd:
      left = x - advance;
      break;
    case TextAlign::kStart:
    case TextAlign::kLeft:
      break;
  }
  // The alphabetic case: the first line's baseline falls on y. The switch below replaces it for
  // the other baselines.
  double top = y - baseline;
  switch (state_.text_baseline) {
    case TextBaseline::kTop:
    case TextBaseline::kHanging:
      top = y;
      break;
    case TextBaseline::kMiddle:
      top = y - height / 2;
      break;
    case TextBaseline::kBottom:
    case TextBaseline::kIdeographic:
      top = y - height;
      break;
    case TextBaseline::kAlphabetic:
      break;
  }
  WithSeparatePath([&] {
    cairo_move_to(context_, left, top);
    if (stroke) {
      // Adds the glyph outlines to the emptied path, so they are stroked like any other shape with
      // the current line style.
      pango_cairo_layout_path(context_, layout);
      ApplyStroke();
      cairo_stroke(context_);
    } else {
      SetSourceColor(state_.fill_color);
      pango_cairo_show_layout(context_, layout);
    }
  });
  g_object_unref(layout);
}

void CanvasContext2D::FillText(std::string_view text, double x, double y) { ShowText(text, x, y, false); }

void CanvasContext2D::StrokeText(std::string_view text, double x, double y) { ShowText(text, x, y, true); }

// Lays the text out as ShowText does but without the cairo context, so the current transform plays
// no part and a canvas without a surface can measure too. The width is the logical advance, the
// same quantity ShowText aligns by.
double CanvasContext2D::MeasureText(std::string_view text) {
  PangoLayout* layout = SetText(pango_layout_new(layout::TextLayoutContext()), state_.font_style, text);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

void CanvasContext2D::DrawImage(const gfx::Bitmap& source, double sx, double sy, double sw, double sh, double dx,
                                double dy, double dw, double dh) {
  // Zero sizes must go because sw and sh are divisors below, and a zero dw or dh would give a
  // scale that cannot be inverted.
  if (!context_ || source.empty() || source.color_type() != gfx::ColorType::kBgra8888 ||
      !Finite({sx, sy, sw, sh, dx, dy, dw, dh}) || sw == 0 || sh == 0 || dw == 0 || dh == 0) {
    return;
  }
  // Cairo wants its own row stride: the source is copied into a surface of its own.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(source.width()),
                                                      static_cast<int>(source.height()));
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  // Writing a surface's bytes directly needs a flush before and cairo_surface_mark_dirty after, so
  // that cairo neither holds back pending drawing nor uses stale contents.
  cairo_surface_flush(image);
  unsigned char* rows = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const bool opaque = source.alpha_type() == gfx::AlphaType::kOpaque;
  const bool premultiplied = source.alpha_type() == gfx::AlphaType::kPremultiplied;
  for (uint32_t row = 0; row < source.height(); ++row) {
    const uint8_t* from = source.pixels().data() + static_cast<size_t>(row) * source.row_bytes();
    uint8_t* to = rows + static_cast<size_t>(row) * stride;
    for (uint32_t column = 0; column < source.width(); ++column) {
      const uint8_t* pixel = from + column * 4;
      // An opaque source may hold anything in its fourth byte, so that byte is ignored and 255
      // written.
      const uint8_t alpha = opaque ? 255 : pixel[3];
      for (int channel = 0; channel < 3; ++channel) {
        // Cairo blends premultiplied colours, so unpremultiplied ones are scaled by alpha here:
        // 200 at alpha 128 becomes 200 * 128 / 255 = 100, rounded down.
        to[column * 4 + channel] =
            premultiplied || opaque ? pixel[channel] : static_cast<uint8_t>(pixel[channel] * alpha / 255);
      }
      to[column * 4 + 3] = alpha;
    }
  }
  cairo_surface_mark_dirty(image);
  WithSeparatePath([&] {
    cairo_save(context_);
    // The clip is set before the translation and scale because the destination is given in the
    // caller's coordinates. It cuts off the parts of the image outside the source rectangle, which
    // the paint would otherwise spread around it.
    cairo_rectangle(context_, dx, dy, dw, dh);
    cairo_clip(context_);
    cairo_translate(context_, dx, dy);
    cairo_scale(context_, dw / sw, dh / sh);
    // Shifting the image by (-sx, -sy) puts the source corner on the destination corner. With sx =
    // 10, sw = 20, dx = 100 and dw = 40 the scale is 2, and source column 15 lands at 100 + (15 -
    // 10) * 2 = 110.
    cairo_set_source_surface(context_, image, -sx, -sy);
    cairo_paint_with_alpha(context_, std::clamp(state_.global_alpha, 0.0, 1.0));
    cairo_restore(context_);
  });
  cairo_surface_destroy(image);
}

std::vector<uint8_t> CanvasContext2D::GetImageData(int x, int y, int width, int height) const {
  // The buffer starts out transparent, and the loops only skip what lies outside the canvas. Width
  // and height must not be negative, as they are cast to size_t; the getImageData binding turns
  // negative sizes round first.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  if (!surface_) return rgba;
  cairo_surface_flush(surface_);
  const unsigned char* rows = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int row = 0; row < height; ++row) {
    // Added in 64 bits, since a far-off origin plus the row could overflow an int.
    const int64_t source_row = static_cast<int64_t>(y) + row;
    if (source_row < 0 || source_row >= height_) continue;
    for (int column = 0; column < width; ++column) {
      const int64_t source_column = static_cast<int64_t>(x) + column;
      if (source_column < 0 || source_column >= width_) continue;
      const unsigned char* pixel = rows + source_row * stride + source_column * 4;  // B, G, R, A premultiplied
      uint8_t* out = rgba.data() + (static_cast<size_t>(row) * width + column) * 4;
      const int alpha = pixel[3];
      auto unpremultiply = [&](int value) {
        // Divides the alpha back out, rounding to nearest: 100 at alpha 128 gives (25500 + 64) /
        // 128 = 199. The minimum covers a channel larger than its alpha, and alpha 0 yields 0
        // instead of a division by zero.
        return static_cast<uint8_t>(alpha ? std::min(255, (value * 255 + alpha / 2) / alpha) : 0);
      };
      out[0] = unpremultiply(pixel[2]);
      out[1] = unpremultiply(pixel[1]);
      out[2] = unpremultiply(pixel[0]);
      out[3] = static_cast<uint8_t>(alpha);
    }
  }
  return rgba;
}

void CanvasContext2D::PutImageData(const std::vector<uint8_t>& rgba, int width, int height, int x, int y) {
  // The buffer must match the stated size exactly, because the loops index it from width and
  // height alone. A mismatch writes nothing.
  if (!surface_ || width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return;
  }
  cairo_surface_flush(surface_);
  unsigned char* rows = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int row = 0; row < height; ++row) {
    const int64_t target_row = static_cast<int64_t>(y) + row;
    if (target_row < 0 || target_row >= height_) continue;
    for (int column = 0; column < width; ++column) {
      const int64_t target_column = static_cast<int64_t>(x) + column;
      if (target_column < 0 || target_column >= width_) continue;
      const uint8_t* in = rgba.data() + (static_cast<size_t>(row) * width + column) * 4;
      unsigned char* pixel = rows + target_row * stride + target_column * 4;
      const int alpha = in[3];
      // Premultiplies with rounding and swaps RGBA to BGRA: 199 at alpha 128 gives (25472 + 127) /
      // 255 = 100, the value GetImageData turned into 199. The bytes go straight to the surface,
      // so the clip and the global alpha have no effect either.
      pixel[0] = static_cast<unsigned char>((in[2] * alpha + 127) / 255);
      pixel[1] = static_cast<unsigned char>((in[1] * alpha + 127) / 255);
      pixel[2] = static_cast<unsigned char>((in[0] * alpha + 127) / 255);
      pixel[3] = static_cast<unsigned char>(alpha);
    }
  }
  cairo_surface_mark_dirty(surface_);
  Changed();
}

std::shared_ptr<const gfx::Bitmap> CanvasContext2D::Snapshot() {
  if (!surface_) return nullptr;
  // Repeated calls between two drawings share one bitmap. A later drawing only drops this class's
  // reference, so a holder keeps the older pixels unchanged.
  if (snapshot_) return snapshot_;
  std::optional<gfx::Bitmap> bitmap =
      gfx::Bitmap::Allocate(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), gfx::ColorType::kBgra8888,
                            gfx::AlphaType::kPremultiplied);
  CHECK(bitmap);
  cairo_surface_flush(surface_);
  const unsigned char* rows = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int row = 0; row < height_; ++row) {
    // Copied row by row because cairo's stride and the bitmap's row size may differ.
    std::copy_n(rows + static_cast<size_t>(row) * stride, static_cast<size_t>(width_) * 4,
                bitmap->pixels().data() + static_cast<size_t>(row) * bitmap->row_bytes());
  }
  snapshot_ = std::make_shared<const gfx::Bitmap>(std::move(*bitmap));
  return snapshot_;
}

}  // namespace web
