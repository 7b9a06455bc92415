#pragma once

// Icons, simulated: an icon handle owns one image, either 32-bit premultiplied pixels (B, G, R, A, rows top
// first) or the PNG bytes of a PNG entry, which the toolkit decodes.
//
//   win::HICON icon = win::LoadIconFromFile(path, 256, 256);   // the entry nearest to 256 pixels, or null
//   ...
//   win::DestroyIcon(icon);
//
// Icon files (.ico) are read whole and bounds-checked: a directory of entries, each a PNG stream or a device-
// independent bitmap of 32 bits (with its alpha) or 24 bits (with the AND mask as alpha). The entry chosen is
// the one whose side is nearest to the asked width (the larger on a tie); it is not scaled.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/win/win_types.h"

namespace win {

struct IconImage {
  uint32_t width = 0;
  uint32_t height = 0;
  // Exactly one of the two is filled.
  std::vector<uint8_t> premultiplied_bgra;
  std::vector<uint8_t> png;
};

// Null when the file cannot be read or holds no readable entry.
HICON LoadIconFromFile(const base::FilePath& path, int width, int height);
// Null for pixels that are not width x 4 x height bytes, or an empty size.
HICON CreateIconFromPixels(uint32_t width, uint32_t height, std::vector<uint8_t> premultiplied_bgra);
// Frees the icon; null is ignored.
void DestroyIcon(HICON icon);
// The icon's image; the handle must be live.
const IconImage& GetIconImage(HICON icon);

// The entry of `bytes` (a whole .ico file) nearest to `size`; false when the bytes hold none that reads.
bool ReadIconFile(const std::string& bytes, int size, IconImage* image);

}  // namespace win
