#pragma once

// A small drawing surface in memory (cairo underneath), for the pictures the toolkit draws itself: thumbnails,
// badges, documents.
//
//   gfx::Canvas canvas(gfx::Size(150, 100));          // transparent
//   canvas.FillRect(gfx::RectF(10, 10, 40, 20), 0xFF2060A0);
//   canvas.DrawTextCentered("7", 12, gfx::PointF(30, 20), 0xFFFFFFFF);
//   std::optional<gfx::Bitmap> pixels = canvas.ToBitmap();
//
// Colours are 32-bit ARGB; drawing is antialiased and clipped to the surface. Text is UTF-8, laid out by pango
// in the toolkit's sans-serif family at a size in pixels. One thread at a time.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect_f.h"
#include "engine/ui/gfx/size.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

class Canvas {
 public:
  // An empty size, or one beyond the bitmap limits, gives a canvas that draws nothing.
  explicit Canvas(const Size& size);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();

  const Size& size() const { return size_; }

  void FillRect(const RectF& rect, uint32_t argb);
  void FillCircle(const PointF& center, float radius, uint32_t argb);

  // The size of the laid-out text's ink, in pixels; empty for a canvas that draws nothing.
  Size MeasureText(std::string_view text, int pixel_size) const;
  // Draws the text with its ink centred on `center`.
  void DrawTextCentered(std::string_view text, int pixel_size, const PointF& center, uint32_t argb);

  // The cairo context underneath, for the toolkit's own painters (document_painter.h); null for a canvas that
  // draws nothing. It stays the canvas's.
  cairo_t* cairo_context() const { return context_; }

  // The pixels, premultiplied BGRA; nullopt for a canvas that draws nothing.
  std::optional<Bitmap> ToBitmap() const;

 private:
  const Size size_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* context_ = nullptr;
};

}  // namespace gfx
