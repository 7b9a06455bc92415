/*
 * Stores an image and takes the view's preferred size from the PNG header alone, without decoding
 * pixels. A new image passes through PngSize(), and only a changed pixel size goes on to
 * SetPreferredSize(), which makes the ancestors lay out again.
 */
#include "engine/ui/views/image_view.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

namespace views {
namespace {

// The width and height of a PNG, from its header chunk (always the first chunk, right after the signature).
gfx::Size PngSize(const gfx::Image& image) {
  const scoped_refptr<base::RefCountedBytes> bytes = image.As1xPNGBytes();
  if (!bytes) return gfx::Size();
  constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const std::span<const uint8_t> data(bytes->front(), bytes->size());
  // The width and height end at byte 24: 8 of signature, 4 of chunk length, 4 of type, 4 each of
  // size. The length test comes first so that nothing reads past the data.
  if (data.size() < 24 || std::memcmp(data.data(), kSignature.data(), kSignature.size()) != 0 ||
      std::memcmp(data.data() + 12, "IHDR", 4) != 0) {
    return gfx::Size();
  }
  // Big-endian: the bytes 00 00 01 02 give 258.
  const auto read_u32 = [&](size_t offset) {
    return uint32_t{data[offset]} << 24 | uint32_t{data[offset + 1]} << 16 | uint32_t{data[offset + 2]} << 8 |
           uint32_t{data[offset + 3]};
  };
  const uint32_t width = read_u32(16);
  const uint32_t height = read_u32(20);
  // The format caps both at 2^31 - 1.
  if (width > 0x7fffffff || height > 0x7fffffff) return gfx::Size();
  return gfx::Size(static_cast<int>(width), static_cast<int>(height));
}

}  // namespace

ImageView::ImageView() = default;
ImageView::~ImageView() = default;

void ImageView::SetImage(const gfx::Image& image) {
  image_ = image;
  const gfx::Size size = PngSize(image);
  if (size == image_size_) return;
  image_size_ = size;
  gfx::Size preferred = size;
  preferred.Enlarge(GetInsets().width(), GetInsets().height());
  SetPreferredSize(preferred);
}

}  // namespace views
