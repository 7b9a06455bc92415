#include "engine/ui/gfx/canvas.h"

#include <cairo.h>

#include <cstring>

namespace gfx {

namespace {

double Channel(uint32_t argb, int shift) { return ((argb >> shift) & 0xFF) / 255.0; }

}  // namespace

Canvas::Canvas(const Size& size) : size_(size) {
  if (size.width() <= 0 || size.height() <= 0 || static_cast<uint32_t>(size.width()) > Bitmap::kMaxDimension ||
      static_cast<uint32_t>(size.height()) > Bitmap::kMaxDimension ||
      uint64_t{4} * size.width() * size.height() > Bitmap::kMaxPixelBytes) {
    return;
  }
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width(), size.height());
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return;
  }
  context_ = cairo_create(surface_);
}

Canvas::~Canvas() {
  if (context_) cairo_destroy(context_);
  if (surface_) cairo_surface_destroy(surface_);
}

void Canvas::FillRect(const RectF& rect, uint32_t argb) {
  if (!context_) return;
  cairo_set_source_rgba(context_, Channel(argb, 16), Channel(argb, 8), Channel(argb, 0), Channel(argb, 24));
  cairo_rectangle(context_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_fill(context_);
}

std::optional<Bitmap> Canvas::ToBitmap() const {
  if (!surface_) return std::nullopt;
  cairo_surface_flush(surface_);
  std::optional<Bitmap> bitmap =
      Bitmap::Allocate(size_.width(), size_.height(), ColorType::kBgra8888, AlphaType::kPremultiplied);
  if (!bitmap) return std::nullopt;
  // Cairo's ARGB32 is premultiplied, one native-endian 32-bit word per pixel: B, G, R, A in memory here.
  const int stride = cairo_image_surface_get_stride(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  for (int row = 0; row < size_.height(); ++row) {
    std::memcpy(bitmap->pixels().data() + static_cast<size_t>(row) * bitmap->row_bytes(), data + row * stride,
                static_cast<size_t>(size_.width()) * 4);
  }
  return bitmap;
}

}  // namespace gfx
