/*
 * Turns what scripts have (nothing, a path, raw pixels, encoded bytes, a data URL) into image
 * objects. Each factory either lets NativeImage do the loading or gathers its pixels in a
 * gfx::MultiScaleImage first, and the result goes back through ToScript. Arguments of the wrong
 * kind throw: the factory raises the error and returns an empty value. Content that yields no
 * pixels is no error, so scripts get an object whose image is empty. The thumbnail factory differs
 * in reporting its failures through a promise.
 */
#include "src/common/api/native_image_module.h"

#include <node_buffer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "engine/net/data_url.h"
#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/gfx/bitmap_resize.h"
#include "engine/ui/gfx/multi_scale_image.h"
#include "engine/ui/gfx/multi_scale_image_operations.h"
#include "engine/ui/gfx/size.h"
#include "engine/ui/image_reps.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/error_raiser.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/module_exports.h"
#include "src/binding/promise.h"
#include "src/binding/url_converter.h"
#include "src/common/api/native_image.h"
#include "src/common/api/native_image_texts.h"

namespace api {
namespace {

// An empty handle means no wrapper could be made, and it is passed on as an empty value because
// there is no object for ToV8() to convert.
v8::Local<v8::Value> ToScript(const gin::Handle<NativeImage>& image) {
  if (image.IsEmpty()) return {};
  return image.ToV8();
}

v8::Local<v8::Value> CreateEmpty(v8::Isolate* isolate) { return ToScript(NativeImage::CreateBlank(isolate)); }

v8::Local<v8::Value> CreateFromPath(v8::Isolate* isolate, base::FilePath path) {
  return ToScript(NativeImage::LoadFromPath(isolate, path));
}

// The checks run in a fixed order (buffer type, width, height, sign, byte count), and the first
// that fails decides what the script sees.
v8::Local<v8::Value> CreateFromBitmap(binding::ErrorRaiser errors, v8::Local<v8::Value> buffer,
                                      binding::Dictionary options) {
  v8::Isolate* isolate = errors.isolate();
  if (!node::Buffer::HasInstance(buffer)) {
    errors.ThrowError(kNotABufferMessage);
    return {};
  }
  int32_t width = 0, height = 0;
  if (!options.Get("width", &width)) {
    errors.ThrowError(kWidthRequiredMessage);
    return {};
  }
  if (!options.Get("height", &height)) {
    errors.ThrowError(kHeightRequiredMessage);
    return {};
  }
  // A zero or negative side gives an empty image whatever the buffer holds, without an error. It
  // also keeps the casts to unsigned below from turning a negative number into a huge one.
  if (width <= 0 || height <= 0) return CreateEmpty(isolate);
  // 64 bits throughout: the row bytes of a wide image pass 31 bits, and width x 4 x height passes 32.
  const uint64_t row_bytes = static_cast<uint64_t>(width) * 4;
  // 0 marks a row too long for 31 bits. A width of 536870911 gives 2147483644 row bytes and
  // passes; one pixel more gives 2147483648 and is marked. A 2 x 2 image expects 8 x 2 = 16 bytes.
  const uint64_t expected = row_bytes > 0x7FFFFFFF ? 0 : row_bytes * static_cast<uint64_t>(height);
  std::optional<gfx::Bitmap> bitmap;
  // The test for 0 is needed beside the comparison: without it an empty buffer would match the
  // mark of an overlong row.
  if (expected != 0 && expected == node::Buffer::Length(buffer)) {
    bitmap = gfx::Bitmap::Allocate(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                   gfx::ColorType::kBgra8888, gfx::AlphaType::kPremultiplied);
  }
  // A size the bitmap cannot hold is a wrong size too: the buffer can never match it.
  if (!bitmap) {
    errors.ThrowError(kBadBufferSizeMessage);
    return {};
  }
  // The length test above guarantees that the buffer holds `expected` bytes. Since the pixels are
  // copied, later writes to the script's buffer do not reach the image.
  std::memcpy(bitmap->pixels().data(), node::Buffer::Data(buffer), expected);
  double scale = 1.0;
  // Optional, so the result of Get is ignored and the scale starts at 1.0.
  options.Get("scaleFactor", &scale);
  gfx::MultiScaleImage reps =
      gfx::MultiScaleImage::CreateFromRep(gfx::ImageRep(std::move(*bitmap), static_cast<float>(scale)));
  return ToScript(NativeImage::Create(isolate, gfx::Image(reps)));
}

// Unlike CreateFromBitmap, the options and each key in them are optional: width and height start
// at 0 and the scale at 1.0, and the helper gets them with the bytes. Its result is not looked at,
// so no error is raised here for bytes it makes nothing of.
v8::Local<v8::Value> CreateFromBuffer(binding::ErrorRaiser errors, v8::Local<v8::Value> buffer,
                                      binding::CallArguments* args) {
  v8::Isolate* isolate = errors.isolate();
  if (!node::Buffer::HasInstance(buffer)) {
    errors.ThrowError(kNotABufferMessage);
    return {};
  }
  int32_t width = 0, height = 0;
  double scale = 1.0;
  binding::Dictionary options;
  if (args->GetNext(&options)) {
    options.Get("width", &width);
    options.Get("height", &height);
    options.Get("scaleFactor", &scale);
  }
  gfx::MultiScaleImage reps;
  ui::AddImageRepFromBuffer(&reps, reinterpret_cast<const uint8_t*>(node::Buffer::Data(buffer)),
                            node::Buffer::Length(buffer), width, height, scale);
  return ToScript(NativeImage::Create(isolate, gfx::Image(reps)));
}

v8::Local<v8::Value> CreateFromDataUrl(v8::Isolate* isolate, net::Url url) {
  std::string mime_type, charset, data;
  gfx::MultiScaleImage reps;
  // The declared media type picks the decoder, not the bytes. A URL that does not parse, or one of
  // another type such as image/gif, adds nothing, and the script gets an empty image.
  if (net::DataUrl::Parse(url, &mime_type, &charset, &data)) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    if (mime_type == "image/png") ui::AddImageRepFromEncoded<ui::PngDecoder>(&reps, bytes, data.size(), 1.0);
    if (mime_type == "image/jpeg") ui::AddImageRepFromEncoded<ui::JpegDecoder>(&reps, bytes, data.size(), 1.0);
  }
  return ToScript(NativeImage::Create(isolate, gfx::Image(reps)));
}

// This platform has no named system images.
v8::Local<v8::Value> CreateFromNamedImage(v8::Isolate* isolate, std::string /*name*/) { return CreateEmpty(isolate); }

// A promise of the file's image fitted into `size` (aspect kept, never enlarged); rejected with an Error when
// the file gives no image or the size is not positive.
v8::Local<v8::Value> CreateThumbnailFromPath(v8::Isolate* isolate, base::FilePath path, gfx::Size size) {
  // Loading and resizing run inside this call, on the script's thread. The promise only carries
  // the outcome.
  binding::Promise<v8::Local<v8::Value>> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  gfx::MultiScaleImage reps;
  gfx::MultiScaleImage thumbnail;
  // A bad size skips the load, leaves `reps` empty and so ends in the rejection below.
  if (size.width() > 0 && size.height() > 0) {
    gin::Handle<NativeImage> source = NativeImage::LoadFromPath(isolate, path);
    if (!source.IsEmpty()) reps = source->GetToolkitImage().AsMultiScaleImage();
  }
  // Both sides are divisors in the next step, so neither may be 0.
  if (!reps.IsEmpty() && reps.width() > 0 && reps.height() > 0) {
    // The 1.0 in the list is what prevents enlarging. 400 x 200 into 100 x 100 gives min(1, 0.25,
    // 0.5) = 0.25 and a target of 100 x 50; 50 x 50 into the same size keeps a factor of 1.
    const double fit = std::min(
        {1.0, static_cast<double>(size.width()) / reps.width(), static_cast<double>(size.height()) / reps.height()});
    // Rounding can bring a thin image to 0: 1000 x 1 into 100 x 100 has a factor of 0.1 and a
    // height of 0.1, which rounds to 0 and is raised to 1.
    const gfx::Size target(std::max(1, static_cast<int>(std::lround(reps.width() * fit))),
                           std::max(1, static_cast<int>(std::lround(reps.height() * fit))));
    thumbnail = gfx::ResizeMultiScaleImage(reps, target, gfx::ResizeQuality::kBest);
  }
  // Every failure meets here with one message: a bad size, a file without an image, or a resize
  // that gave nothing.
  if (thumbnail.IsEmpty()) {
    promise.RejectWithErrorMessage(kThumbnailFailedMessage);
  } else {
    promise.Resolve(ToScript(NativeImage::Create(isolate, gfx::Image(thumbnail))));
  }
  return handle;
}

}  // namespace

void InitializeNativeImageModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                 v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  // Installing the seam again does no harm, so the module may be initialized more than once in a
  // process.
  NativeImage::InstallCloneSeam();
  v8::Local<v8::Object> functions = v8::Object::New(isolate);
  binding::ModuleExports(functions, context)
      .SetMethod("createEmpty", &CreateEmpty)
      .SetMethod("createFromPath", &CreateFromPath)
      .SetMethod("createFromBitmap", &CreateFromBitmap)
      .SetMethod("createFromBuffer", &CreateFromBuffer)
      .SetMethod("createFromDataURL", &CreateFromDataUrl)
      .SetMethod("createFromNamedImage", &CreateFromNamedImage)
      .SetMethod("createThumbnailFromPath", &CreateThumbnailFromPath);
  binding::ModuleExports(exports, context).Set(kNativeImageExportKey, functions);
}

}  // namespace api
