#pragma once

// Filling a multi-scale image from encoded bytes, raw pixels or files, one representation per scale.
//
//   gfx::MultiScaleImage image;
//   ui::AddImageRepFromEncoded<ui::PngDecoder>(&image, bytes, size, 2.0);          // false: not PNG
//   ui::AddImageRepFromBuffer(&image, bytes, size, 2, 2, 1.0);                     // PNG, JPEG, else 2 x 2 raw
//   ui::AddImageRepsFromPath(&image, base::FilePath("/a/icon.png"), &ReadFile);     // icon.png, icon@2x.png, ...
//
// Raw pixels are rows of 32-bit premultiplied pixels in the native order (gfx::ColorType::kBgra8888) without
// padding. Every helper answers false on failure and leaves what was added before in place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"
#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/gfx/jpeg_codec.h"
#include "engine/ui/gfx/multi_scale_image.h"
#include "engine/ui/gfx/png_codec.h"

namespace ui {

// The scale of a file without a scale suffix.
inline constexpr float kDefaultImageScale = 1.0f;

struct ScaleSuffix {
  std::string_view suffix;
  float scale;
};
// Searched in this order; the first suffix that ends a name gives its scale.
inline constexpr ScaleSuffix kScaleSuffixes[] = {
    {"@1x", 1.0f}, {"@1.25x", 1.25f}, {"@1.33x", 1.33f}, {"@1.4x", 1.4f}, {"@1.5x", 1.5f}, {"@1.8x", 1.8f},
    {"@2x", 2.0f}, {"@2.5x", 2.5f},   {"@3x", 3.0f},     {"@4x", 4.0f},   {"@5x", 5.0f},
};

struct PngDecoder {
  static std::optional<gfx::Bitmap> Decode(const uint8_t* data, size_t size) {
    return gfx::PngCodec::Decode(data, size);
  }
};
struct JpegDecoder {
  static std::optional<gfx::Bitmap> Decode(const uint8_t* data, size_t size) {
    return gfx::JpegCodec::Decode(data, size);
  }
};

template <typename Decoder>
bool AddImageRepFromEncoded(gfx::MultiScaleImage* image, const uint8_t* bytes, size_t length, double scale) {
  std::optional<gfx::Bitmap> bitmap = Decoder::Decode(bytes, length);
  if (!bitmap) return false;
  image->AddRepresentation(gfx::ImageRep(std::move(*bitmap), static_cast<float>(scale)));
  return true;
}

// PNG, else JPEG, else (when neither side is 0) raw pixels of width x height, of which at least
// width x 4 x height bytes must be given.
bool AddImageRepFromBuffer(gfx::MultiScaleImage* image, const uint8_t* bytes, size_t length, int width, int height,
                           double scale);

// Reads a whole file; false when it cannot. The archive-aware reader serves paths into application archives.
using WholeFileReader = bool (*)(const base::FilePath& path, std::string* contents);

// The file alone, as PNG or JPEG, at `scale`.
bool AddImageRepFromFile(gfx::MultiScaleImage* image, const base::FilePath& path, double scale, WholeFileReader read);

// A file whose name (without its extension) carries a scale marker is read alone, at the scale of its suffix.
// Any other file is read at the default scale together with each variant named by a suffix of the table
// (icon.png, icon@1x.png, icon@1.25x.png, ...). True when at least one read succeeded.
bool AddImageRepsFromPath(gfx::MultiScaleImage* image, const base::FilePath& path, WholeFileReader read);

// Whether a name carries the scale marker: "*@*x" as a glob.
bool HasScaleMarker(std::string_view name);

}  // namespace ui
