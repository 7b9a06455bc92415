/*
 * Adds representations to a multi-scale image from buffers or files. Encoded data is tried as PNG
 * and then as JPEG; only the buffer helper falls back to raw pixels. Loading from a path chooses
 * one file or a family of files by the name, and sends each through the single-file helper and the
 * caller's reader.
 */
#include "engine/ui/image_reps.h"

#include <cstring>

#include "engine/base/task/scoped_blocking_call.h"

namespace ui {
namespace {

bool AddDecoded(gfx::MultiScaleImage* image, const uint8_t* bytes, size_t length, double scale) {
  return AddImageRepFromEncoded<PngDecoder>(image, bytes, length, scale) ||
         AddImageRepFromEncoded<JpegDecoder>(image, bytes, length, scale);
}

}  // namespace

bool AddImageRepFromBuffer(gfx::MultiScaleImage* image, const uint8_t* bytes, size_t length, int width, int height,
                           double scale) {
  if (AddDecoded(image, bytes, length, scale)) return true;
  if (width <= 0 || height <= 0) return false;
  // In 64 bits, where width x 4 x height of any two ints fits; in 32 it wraps.
  const uint64_t row_bytes = static_cast<uint64_t>(width) * 4;
  // A 2 x 2 image needs 16 bytes; a longer buffer is accepted and its tail ignored.
  if (row_bytes * static_cast<uint64_t>(height) > length) return false;
  std::optional<gfx::Bitmap> bitmap = gfx::Bitmap::Allocate(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                            gfx::ColorType::kBgra8888, gfx::AlphaType::kPremultiplied);
  if (!bitmap) return false;
  for (uint32_t y = 0; y < bitmap->height(); ++y) {
    // Copied row by row because the bitmap's rows may lie further apart than the packed source
    // rows.
    std::memcpy(bitmap->pixels().data() + static_cast<size_t>(y) * bitmap->row_bytes(), bytes + y * row_bytes,
                row_bytes);
  }
  image->AddRepresentation(gfx::ImageRep(std::move(*bitmap), static_cast<float>(scale)));
  return true;
}

bool AddImageRepFromFile(gfx::MultiScaleImage* image, const base::FilePath& path, double scale, WholeFileReader read) {
  std::string contents;
  {
    // The scope ends with the read, so decoding is not marked as blocking.
    base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
    if (!read(path, &contents)) return false;
  }
  return AddDecoded(image, reinterpret_cast<const uint8_t*>(contents.data()), contents.size(), scale);
}

bool HasScaleMarker(std::string_view name) {
  const size_t at = name.find('@');
  // At least one character must follow the first '@': "a@x" passes, "a@" does not.
  return at != std::string_view::npos && name.size() > at + 1 && name.back() == 'x';
}

bool AddImageRepsFromPath(gfx::MultiScaleImage* image, const base::FilePath& path, WholeFileReader read) {
  const std::string name = path.BaseName().RemoveFinalExtension().value();
  if (HasScaleMarker(name)) {
    float scale = kDefaultImageScale;
    for (const ScaleSuffix& entry : kScaleSuffixes) {
      if (name.ends_with(entry.suffix)) {
        scale = entry.scale;
        break;
      }
    }
    return AddImageRepFromFile(image, path, scale, read);
  }
  bool any = AddImageRepFromFile(image, path, kDefaultImageScale, read);
  for (const ScaleSuffix& entry : kScaleSuffixes) {
    // With |= the reads go on after a success, and a variant that cannot be read is merely
    // skipped.
    any |= AddImageRepFromFile(image, path.InsertBeforeExtension(entry.suffix), entry.scale, read);
  }
  return any;
}

}  // namespace ui
