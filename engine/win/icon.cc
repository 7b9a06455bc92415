/*
 * Decodes icon files and raw pixels into images held behind HICON handles. ReadIconFile ranks the
 * file's directory entries by how near they are to the wanted side and tries each until one reads.
 * A PNG entry is kept as encoded bytes, while a bitmap entry becomes top-down premultiplied BGRA,
 * and the other form is cleared. The caller owns a returned handle until it passes it to
 * DestroyIcon.
 */
#include "engine/win/icon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"

namespace win {

struct IconHandle {
  IconImage image;
};

namespace {

constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;
constexpr size_t kBitmapHeaderSize = 40;
// Icons are small; anything larger is not an icon entry worth reading.
constexpr uint32_t kMaxSide = 1024;

// Little-endian on any host. The casts to uint8_t keep a byte above 0x7F from being sign-extended
// where char is signed. The caller checks that the bytes exist.
uint16_t Read16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

uint32_t Read32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(Read16(bytes, at)) | static_cast<uint32_t>(Read16(bytes, at + 2)) << 16;
}

// A device-independent bitmap entry: BITMAPINFOHEADER, colour rows bottom first, then the 1-bit AND mask;
// the header's height counts both.
bool ReadBitmapEntry(const std::string& data, IconImage* image) {
  if (data.size() < kBitmapHeaderSize || Read32(data, 0) < kBitmapHeaderSize) return false;
  const auto width = static_cast<int32_t>(Read32(data, 4));
  // Read as signed, so a negative height, which marks top-down rows, is refused below.
  const auto double_height = static_cast<int32_t>(Read32(data, 8));
  const uint16_t bit_count = Read16(data, 14);
  const uint32_t compression = Read32(data, 16);
  if (width <= 0 || double_height <= 0 || double_height % 2 != 0 || compression != 0) return false;
  const auto w = static_cast<uint32_t>(width);
  // A stored height of 64 means 32 rows of colour and 32 of mask.
  const auto h = static_cast<uint32_t>(double_height / 2);
  if (w > kMaxSide || h > kMaxSide || (bit_count != 32 && bit_count != 24)) return false;
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
  // bytes.
  const size_t colour_stride = ((static_cast<size_t>(w) * bit_count + 31) / 32) * 4;
  const size_t mask_stride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  const size_t header = Read32(data, 0);
  const size_t colours_end = header + colour_stride * h;
  // A 32-bit entry may lack the mask, as it carries alpha in each pixel; a 24-bit one has no other
  // source of transparency.
  const bool has_mask = data.size() >= colours_end + mask_stride * h;
  if (data.size() < colours_end || (bit_count == 24 && !has_mask)) return false;

  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  for (uint32_t y = 0; y < h; ++y) {
    // Turns the rows over: with 32 rows, output row 0 reads stored row 31.
    const size_t source_row = header + colour_stride * (h - 1 - y);
    // One bit per pixel, leftmost in the high bit: x = 10 is byte 1, shifted right by 5.
    const size_t mask_row = colours_end + mask_stride * (h - 1 - y);
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* out = pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
      const size_t in = source_row + static_cast<size_t>(x) * (bit_count / 8);
      uint8_t alpha = 255;
      if (bit_count == 32) {
        alpha = static_cast<uint8_t>(data[in + 3]);
      } else if ((static_cast<uint8_t>(data[mask_row + x / 8]) >> (7 - x % 8)) & 1) {
        alpha = 0;  // the AND mask keeps the screen there: transparent
      }
      for (int c = 0; c < 3; ++c) {
        // Premultiplies, rounding to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        out[c] = static_cast<uint8_t>((static_cast<uint8_t>(data[in + c]) * alpha + 127) / 255);
      }
      out[3] = alpha;
    }
  }
  image->width = w;
  image->height = h;
  image->premultiplied_bgra = std::move(pixels);
  image->png.clear();
  return true;
}

}  // namespace

bool ReadIconFile(const std::string& bytes, int size, IconImage* image) {
  if (bytes.size() < kDirectorySize || Read16(bytes, 0) != 0 || Read16(bytes, 2) != 1) return false;
  const uint16_t count = Read16(bytes, 4);
  if (bytes.size() < kDirectorySize + static_cast<size_t>(count) * kEntrySize) return false;
  // Nearest side first, the larger on a tie; an entry that does not read gives way to the next nearest.
  std::vector<std::pair<int, uint16_t>> order;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t entry = kDirectorySize + static_cast<size_t>(i) * kEntrySize;
    // The side is one byte, so 256 is stored as 0.
    const int side = static_cast<uint8_t>(bytes[entry]) == 0 ? 256 : static_cast<uint8_t>(bytes[entry]);
    order.emplace_back(side, i);
  }
  // For a wanted 24, sides 16, 32 and 48 are 8, 8 and 24 away, giving the order 32, 16, 48. Equal
  // sides keep their directory order.
  std::stable_sort(order.begin(), order.end(), [size](const auto& a, const auto& b) {
    const int da = std::abs(a.first - size), db = std::abs(b.first - size);
    return da != db ? da < db : a.first > b.first;
  });
  for (const auto& [side, index] : order) {
    const size_t entry = kDirectorySize + static_cast<size_t>(index) * kEntrySize;
    const uint32_t length = Read32(bytes, entry + 8);
    const uint32_t offset = Read32(bytes, entry + 12);
    // Compared by subtraction, since offset + length could wrap in 32 bits: 0xFFFFFFF0 + 0x20 is
    // 0x10. The signature test needs the 8 bytes.
    if (offset > bytes.size() || length > bytes.size() - offset || length < 8) continue;
    const std::string data = bytes.substr(offset, length);
    if (data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
      // Sides from the stream's own header; the toolkit decodes and checks the rest.
      if (data.size() < 24) continue;
      const auto be32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) << 24 |
               static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3]));
      };
      image->width = be32(16);
      image->height = be32(20);
      // A refused entry has already written its sides to `image`, so the content counts only when
      // the function returns true.
      if (image->width == 0 || image->height == 0 || image->width > kMaxSide || image->height > kMaxSide) continue;
      image->png.assign(data.begin(), data.end());
      image->premultiplied_bgra.clear();
      return true;
    }
    if (ReadBitmapEntry(data, image)) return true;
  }
  return false;
}

HICON LoadIconFromFile(const base::FilePath& path, int width, int /*height*/) {
  std::string bytes;
  if (!base::ReadFileToString(path, &bytes)) return nullptr;
  auto icon = std::make_unique<IconHandle>();
  // Only the width picks the entry. The unique_ptr frees the handle when no entry reads.
  if (!ReadIconFile(bytes, width, &icon->image)) return nullptr;
  return icon.release();
}

HICON CreateIconFromPixels(uint32_t width, uint32_t height, std::vector<uint8_t> premultiplied_bgra) {
  // Four bytes per pixel with no row padding: 2 x 3 needs 24. The product is taken in 64 bits, as
  // 65536 x 65536 x 4 would wrap to 0 in 32.
  if (width == 0 || height == 0 || premultiplied_bgra.size() != static_cast<uint64_t>(width) * 4 * height) {
    return nullptr;
  }
  auto* icon = new IconHandle;
  icon->image.width = width;
  icon->image.height = height;
  icon->image.premultiplied_bgra = std::move(premultiplied_bgra);
  return icon;
}

void DestroyIcon(HICON icon) { delete icon; }

const IconImage& GetIconImage(HICON icon) {
  CHECK(icon) << "an icon's image is read through a live handle";
  // The reference is valid until the icon is destroyed.
  return icon->image;
}

}  // namespace win
