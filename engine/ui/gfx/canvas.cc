/*
 * Draws shapes and text with cairo and Pango into an image in memory, then copies it out as a
 * Bitmap. The constructor sets up a surface and a context on it, which the other methods share;
 * without them drawing does nothing, measuring gives an empty size and ToBitmap gives nullopt.
 */
#include "engine/ui/gfx/canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace gfx {

namespace {

double Channel(uint32_t argb, int shift) { return ((argb >> shift) & 0xFF) / 255.0; }

// Unpacks 0xAARRGGBB. Cairo takes colour that is not premultiplied and multiplies by alpha itself
// while drawing.
void SetSource(cairo_t* context, uint32_t argb) {
  cairo_set_source_rgba(context, Channel(argb, 16), Channel(argb, 8), Channel(argb, 0), Channel(argb, 24));
}

constexpr char kTextFamily[] = "DejaVu Sans";

// A PangoLayout is a GObject, so it is released by dropping a reference.
struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using ScopedLayout = std::unique_ptr<PangoLayout, LayoutDeleter>;

ScopedLayout MakeLayout(cairo_t* context, std::string_view text, int pixel_size) {
  ScopedLayout layout(pango_cairo_create_layout(context));
  PangoFontDescription* font = pango_font_description_from_string(kTextFamily);
  // An absolute size is in device units, not points, scaled by PANGO_SCALE (1024): 16 pixels
  // become 16384.
  pango_font_description_set_absolute_size(font, static_cast<double>(pixel_size) * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font);
  // The layout keeps its own copy of the description, so this one is freed here.
  pango_font_description_free(font);
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

Canvas::Canvas(const Size& size) : size_(size) {
  // A refused size creates neither surface nor context, so both members must already be null. The
  // product starts from a 64-bit 4 because 4 x 32768 x 32768 is 2^32, too large for 32 bits.
  if (size.width() <= 0 || size.height() <= 0 || static_cast<uint32_t>(size.width()) > Bitmap::kMaxDimension ||
      static_cast<uint32_t>(size.height()) > Bitmap::kMaxDimension ||
      uint64_t{4} * size.width() * size.height() > Bitmap::kMaxPixelBytes) {
    return;
  }
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width(), size.height());
  // On failure cairo returns an error surface, not null, so the status has to be asked for.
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
  SetSource(context_, argb);
  cairo_rectangle(context_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_fill(context_);
}

void Canvas::FillCircle(const PointF& center, float radius, uint32_t argb) {
  // Written as a negation so that a NaN radius is turned away too.
  if (!context_ || !(radius > 0)) return;
  SetSource(context_, argb);
  // Without it cairo_arc would draw a line from a current point left by earlier drawing, such as
  // text.
  cairo_new_sub_path(context_);
  cairo_arc(context_, center.x(), center.y(), radius, 0, 2 * M_PI);
  cairo_fill(context_);
}

Size Canvas::MeasureText(std::string_view text, int pixel_size) const {
  if (!context_ || pixel_size <= 0) return Size();
  ScopedLayout layout = MakeLayout(context_, text, pixel_size);
  PangoRectangle ink;
  // The ink box covers the marks themselves, not the line height, so text of spaces alone measures
  // zero.
  pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
  return Size(ink.width, ink.height);
}

void Canvas::DrawTextCentered(std::string_view text, int pixel_size, const PointF& center, uint32_t argb) {
  if (!context_ || pixel_size <= 0) return;
  ScopedLayout layout = MakeLayout(context_, text, pixel_size);
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
  SetSource(context_, argb);
  // Takes off the ink box's own offset so that the visible marks are centred: with center x 50,
  // ink.x 2 and width 20 the layout starts at 38 and the ink spans 40 to 60.
  cairo_move_to(context_, center.x() - ink.x - ink.width / 2.0, center.y() - ink.y - ink.height / 2.0);
  pango_cairo_show_layout(context_, layout.get());
}

std::optional<Bitmap> Canvas::ToBitmap() const {
  if (!surface_) return std::nullopt;
  // Pending drawing must reach the memory before it is read directly.
  cairo_surface_flush(surface_);
  std::optional<Bitmap> bitmap =
      Bitmap::Allocate(size_.width(), size_.height(), ColorType::kBgra8888, AlphaType::kPremultiplied);
  if (!bitmap) return std::nullopt;
  // Cairo's ARGB32 is premultiplied, one native-endian 32-bit word per pixel: B, G, R, A in memory here.
  const int stride = cairo_image_surface_get_stride(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  // Row by row, since cairo chooses its own stride, which need not equal the bitmap's row_bytes.
  for (int row = 0; row < size_.height(); ++row) {
    std::memcpy(bitmap->pixels().data() + static_cast<size_t>(row) * bitmap->row_bytes(), data + row * stride,
                static_cast<size_t>(size_.width()) * 4);
  }
  return bitmap;
}

}  // namespace gfx
