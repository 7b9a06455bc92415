#pragma once

// The drawing of a <canvas> element's 2D context on a cairo image surface: rectangles, paths (lines, arcs,
// curves, rectangles), fills and strokes with colours and alpha, text shaped by Pango, images, the current
// transform, save and restore, and the pixels read and written as unpremultiplied RGBA. The canvas bindings
// (canvas_members.h) call it; the box tree paints its pixels into the page.
//
//   web::CanvasContext2D canvas(300, 150);
//   canvas.set_fill_color(0xFF2060A0);
//   canvas.FillRect(10, 10, 100, 50);
//   std::shared_ptr<const gfx::Bitmap> shown = canvas.Snapshot();
//
// A canvas larger than the bitmap limits, or of an empty size, has no surface: it draws nothing and reads as
// transparent. One thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/layout/style.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace web {

class CanvasContext2D {
 public:
  enum class TextAlign { kStart, kEnd, kLeft, kRight, kCenter };
  enum class TextBaseline { kAlphabetic, kTop, kHanging, kMiddle, kIdeographic, kBottom };
  enum class LineCap { kButt, kRound, kSquare };
  enum class LineJoin { kMiter, kRound, kBevel };

  // The drawing state that save() keeps and restore() brings back, beside cairo's transform and clip.
  struct State {
    uint32_t fill_color = 0xFF000000;
    uint32_t stroke_color = 0xFF000000;
    double line_width = 1;
    LineCap line_cap = LineCap::kButt;
    LineJoin line_join = LineJoin::kMiter;
    double miter_limit = 10;
    double global_alpha = 1;
    // As set; the style it parsed to draws the text.
    std::string font = "10px sans-serif";
    layout::Style font_style;
    TextAlign text_align = TextAlign::kStart;
    TextBaseline text_baseline = TextBaseline::kAlphabetic;
  };

  CanvasContext2D(int width, int height);
  CanvasContext2D(const CanvasContext2D&) = delete;
  CanvasContext2D& operator=(const CanvasContext2D&) = delete;
  ~CanvasContext2D();

  int width() const { return width_; }
  int height() const { return height_; }
  // A new size clears the pixels and the state, as setting a canvas's width or height does.
  void Resize(int width, int height);
  bool has_surface() const { return context_ != nullptr; }

  State& state() { return state_; }
  // False for a font text that does not parse (the font stays).
  bool SetFont(std::string_view font);

  void Save();
  void Restore();
  void Translate(double x, double y);
  void Rotate(double angle);
  void Scale(double x, double y);
  // Multiplies the current transform by [a c e; b d f].
  void Transform(double a, double b, double c, double d, double e, double f);
  void SetTransform(double a, double b, double c, double d, double e, double f);

  void FillRect(double x, double y, double width, double height);
  void StrokeRect(double x, double y, double width, double height);
  void ClearRect(double x, double y, double width, double height);

  void BeginPath();
  void ClosePath();
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void Rect(double x, double y, double width, double height);
  void Arc(double x, double y, double radius, double start, double end, bool anticlockwise);
  void QuadraticCurveTo(double cx, double cy, double x, double y);
  void BezierCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void Fill(bool even_odd);
  void Stroke();
  void Clip(bool even_odd);

  void FillText(std::string_view text, double x, double y);
  void StrokeText(std::string_view text, double x, double y);
  // The advance of the text in the current font.
  double MeasureText(std::string_view text);

  // Draws `source`'s (sx, sy, sw, sh) part into (dx, dy, dw, dh) under the current transform and alpha.
  void DrawImage(const gfx::Bitmap& source, double sx, double sy, double sw, double sh, double dx, double dy, double dw,
                 double dh);

  // Unpremultiplied RGBA rows of the (x, y, width, height) part; outside the canvas reads as transparent.
  std::vector<uint8_t> GetImageData(int x, int y, int width, int height) const;
  // Writes unpremultiplied RGBA rows `width` x `height` at (x, y), untransformed and unblended.
  void PutImageData(const std::vector<uint8_t>& rgba, int width, int height, int x, int y);

  // The pixels as they are now (premultiplied BGRA), shared until the next drawing; null without a surface.
  std::shared_ptr<const gfx::Bitmap> Snapshot();

 private:
  void SetSourceColor(uint32_t argb);
  void ApplyStroke();
  // Draws with the path kept: `draw` runs on an empty path, the page's path comes back after.
  template <typename Draw>
  void WithSeparatePath(Draw draw);
  void ShowText(std::string_view text, double x, double y, bool stroke);
  void Changed() { snapshot_.reset(); }

  int width_ = 0;
  int height_ = 0;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* context_ = nullptr;
  State state_;
  std::vector<State> saved_;
  std::shared_ptr<const gfx::Bitmap> snapshot_;
};

}  // namespace web
