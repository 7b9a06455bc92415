#pragma once

// A small drawing surface in memory (cairo underneath), for the pictures the toolkit draws itself: thumbnails,
// badges.
//
//   gfx::Canvas canvas(gfx::Size(150, 100));          // transparent
//   canvas.FillRect(gfx::RectF(10, 10, 40, 20), 0xFF2060A0);
//   std::optional<gfx::Bitmap> pixels = canvas.ToBitmap();
//
// Colours are 32-bit ARGB; drawing is antialiased and clipped to the surface. One thread at a time.

#include <cstdint>
#include <optional>

#include "engine/ui/gfx/bitmap.h"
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

  // The pixels, premultiplied BGRA; nullopt for a canvas that draws nothing.
  std::optional<Bitmap> ToBitmap() const;

 private:
  const Size size_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* context_ = nullptr;
};

}  // namespace gfx
