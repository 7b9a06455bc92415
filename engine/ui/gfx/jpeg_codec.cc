#include "engine/ui/gfx/jpeg_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/ui/gfx/pixel_alpha.h"

// The library's headers use FILE without including <cstdio>: they come after it, in this order.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace gfx {
namespace {

// The library reports fatal errors through error_exit, which must not return: jump back to the caller.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr) {}  // warnings are not logged: a slightly damaged file still decodes

// Runs the library's calls. Everything they change lives in the caller's frame, reached through `out` and
// `output`: after a jump back only this function's own locals would be indeterminate, and it keeps none.
bool DecodeInto(jpeg_decompress_struct* info, ErrorManager* errors, const uint8_t* data, size_t size,
                std::optional<Bitmap>* out) {
  if (setjmp(errors->jump)) return false;
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  info->out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(info);
  *out = Bitmap::Allocate(info->output_width, info->output_height, ColorType::kBgra8888, AlphaType::kOpaque);
  if (!*out || (*out)->empty()) return false;
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = (*out)->pixels().data() + static_cast<size_t>(info->output_scanline) * (*out)->row_bytes();
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

bool EncodeInto(jpeg_compress_struct* info, ErrorManager* errors, const Bitmap& bitmap, int quality,
                std::vector<uint8_t>* row, unsigned char** output, unsigned long* output_size) {
  if (setjmp(errors->jump)) return false;
  jpeg_mem_dest(info, output, output_size);
  info->image_width = bitmap.width();
  info->image_height = bitmap.height();
  info->input_components = 4;
  info->in_color_space = bitmap.color_type() == ColorType::kRgba8888 ? JCS_EXT_RGBX : JCS_EXT_BGRX;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, std::clamp(quality, 0, 100), TRUE);
  jpeg_start_compress(info, TRUE);
  const bool premultiplied = bitmap.alpha_type() == AlphaType::kPremultiplied;
  while (info->next_scanline < info->image_height) {
    const uint8_t* source = bitmap.pixels().data() + static_cast<size_t>(info->next_scanline) * bitmap.row_bytes();
    if (premultiplied) {
      UnpremultiplyPixels(source, row->data(), bitmap.width());
    } else {
      std::memcpy(row->data(), source, row->size());
    }
    JSAMPROW rows[1] = {row->data()};
    jpeg_write_scanlines(info, rows, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

}  // namespace

std::optional<Bitmap> JpegCodec::Decode(const uint8_t* data, size_t size) {
  if (!data || size == 0) return std::nullopt;
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = &OnError;
  errors.base.output_message = &OnMessage;
  jpeg_create_decompress(&info);
  std::optional<Bitmap> bitmap;
  const bool decoded = DecodeInto(&info, &errors, data, size, &bitmap);
  jpeg_destroy_decompress(&info);
  if (!decoded) return std::nullopt;
  return bitmap;
}

std::optional<std::vector<uint8_t>> JpegCodec::Encode(const Bitmap& bitmap, int quality) {
  if (bitmap.empty() || Bitmap::BytesPerPixel(bitmap.color_type()) != 4) return std::nullopt;
  jpeg_compress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = &OnError;
  errors.base.output_message = &OnMessage;
  jpeg_create_compress(&info);
  unsigned char* output = nullptr;
  unsigned long output_size = 0;
  std::vector<uint8_t> row(static_cast<size_t>(bitmap.width()) * 4);
  const bool encoded = EncodeInto(&info, &errors, bitmap, quality, &row, &output, &output_size);
  jpeg_destroy_compress(&info);
  std::optional<std::vector<uint8_t>> result;
  if (encoded) result.emplace(output, output + output_size);
  std::free(output);
  return result;
}

}  // namespace gfx
