/*
 * Implements the script image object: it loads images from paths, encodes or copies out their
 * pixels, and derives resized or cropped copies as new objects. Pixel reads pick one
 * representation by scale through RepAtScale and hand scripts a copy, with an empty buffer where
 * there is nothing to give. Images loaded from an icon file also keep its path, so that
 * GetIconHandle can load other sizes from it; handles are cached by size and owned by the object.
 * The constructors also report pixel memory to V8, and the destructor takes that amount back.
 */
#include "src/common/api/native_image.h"

#include <node_buffer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"
#include "engine/base/strings/base64.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/gin/arguments.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/net/data_url.h"
#include "engine/ui/gfx/bitmap_resize.h"
#include "engine/ui/gfx/jpeg_codec.h"
#include "engine/ui/gfx/multi_scale_image_operations.h"
#include "engine/ui/gfx/pixel_alpha.h"
#include "engine/ui/gfx/png_codec.h"
#include "engine/ui/icon_util.h"
#include "engine/ui/image_reps.h"
#include "engine/ui/resource_scale_factor.h"
#include "engine/win/icon.h"
#include "src/archive/app_archive.h"
#include "src/archive/archive_path.h"
#include "src/archive/read_whole_file.h"
#include "src/archive/shared_archive.h"
#include "src/binding/converter.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/structured_clone.h"
#include "src/binding/url_converter.h"
#include "src/common/api/native_image_texts.h"
#include "src/runtime/application_readiness.h"
#include "src/runtime/process_type.h"

namespace api {
namespace {

// Handed to ui::AddImageRepsFromPath as its file reader, so image files are read through the
// archive layer.
bool ReadArchiveAwareFile(const base::FilePath& path, std::string* contents) {
  return archive::ReadWholeFile(path, contents);
}

// An own property of `object`; empty when absent or when reading it throws.
v8::Local<v8::Value> OwnProperty(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* key) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Catches what a getter or proxy throws and drops it when this function returns, so a failing
  // option counts as an absent one instead of stopping the call.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> name = gin::StringToSymbol(isolate, key);
  v8::Maybe<bool> has = object->HasOwnProperty(context, name);
  if (has.IsNothing() || !has.FromJust()) return {};
  v8::Local<v8::Value> value;
  if (!object->Get(context, name).ToLocal(&value)) return {};
  return value;
}

// Callers set `*out` to its default first, because nothing is written when the property is absent.
// The result tells them whether the script gave a usable value, which ScaledCopy needs to decide
// about the aspect ratio.
template <typename T>
bool ReadOwn(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* key, T* out) {
  v8::Local<v8::Value> value = OwnProperty(isolate, object, key);
  return !value.IsEmpty() && binding::Converter<T>::FromScript(isolate, value, out);
}

// The scale-factor option: "scaleFactor" of the next argument when it is an object, else 1.
float ScaleFactorOption(gin::Arguments* args) {
  v8::Local<v8::Value> next = args->PeekNext();
  double scale = 1.0;
  if (!next->IsObject()) return 1.0f;
  if (!ReadOwn(args->isolate(), next.As<v8::Object>(), "scaleFactor", &scale)) return 1.0f;
  return static_cast<float>(scale);
}

// The optional scale argument: the next argument when it is a number, else 1.
float OptionalScale(gin::Arguments* args) {
  double scale = 1.0;
  if (args->next_index() >= args->Length()) return 1.0f;
  if (!binding::Converter<double>::FromScript(args->isolate(), args->PeekNext(), &scale)) return 1.0f;
  return static_cast<float>(scale);
}

v8::Local<v8::Value> BufferCopy(v8::Isolate* isolate, const uint8_t* data, size_t size) {
  v8::Local<v8::Object> buffer;
  // Node copies the bytes, so `data` may be freed as soon as this returns.
  if (!node::Buffer::Copy(isolate, reinterpret_cast<const char*>(data), size).ToLocal(&buffer)) return {};
  return buffer;
}

v8::Local<v8::Value> EmptyBuffer(v8::Isolate* isolate) {
  v8::Local<v8::Object> buffer;
  if (!node::Buffer::New(isolate, 0).ToLocal(&buffer)) return {};
  return buffer;
}

// The representation serving `scale`, with the image that holds it (never a copy of its pixels); `rep` is null
// for an empty image.
struct RepAt {
  // `rep` points into what `reps` holds, so it may be used only while this struct is alive;
  // callers keep the struct in a local for that reason.
  gfx::MultiScaleImage reps;
  const gfx::ImageRep* rep = nullptr;
};

RepAt RepAtScale(const gfx::Image& image, float scale) {
  RepAt at{image.AsMultiScaleImage()};
  at.rep = at.reps.GetRepresentation(scale);
  return at;
}

// Row bytes of 32-bit pixels, 0 when they pass 31 bits.
uint64_t RowBytes(uint32_t width) {
  // Widened to 64 bits before multiplying so that the product cannot wrap. A width of 536,870,911
  // gives 2,147,483,644 and passes; 536,870,912 gives 2,147,483,648, one past the limit, and
  // returns 0.
  const uint64_t row_bytes = static_cast<uint64_t>(width) * 4;
  return row_bytes > 0x7FFFFFFF ? 0 : row_bytes;
}

// Reads a data URL's PNG or JPEG into `image` at `scale`; false for anything else.
bool AddRepFromDataUrl(gfx::MultiScaleImage* image, const net::Url& url, double scale) {
  std::string mime_type, charset, data;
  if (!net::DataUrl::Parse(url, &mime_type, &charset, &data)) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  // The declared type alone picks the decoder, and the comparison is exact: PNG data labelled
  // "image/jpeg" goes to the JPEG decoder.
  if (mime_type == "image/png") return ui::AddImageRepFromEncoded<ui::PngDecoder>(image, bytes, data.size(), scale);
  if (mime_type == "image/jpeg") return ui::AddImageRepFromEncoded<ui::JpegDecoder>(image, bytes, data.size(), scale);
  return false;
}

// Image objects in cloned values: their representations in order, each its bitmap and scale.
class CloneSeam final : public binding::NativeImageSeam {
 public:
  bool GetRepresentations(v8::Isolate* isolate, v8::Local<v8::Object> object,
                          std::vector<binding::ImageRepresentation>* representations) override {
    auto* image = static_cast<NativeImage*>(gin::UnwrapWrappable(object, &NativeImage::kWrapperInfo));
    // False tells the caller that the object is not a native image; an image without
    // representations still returns true with nothing appended.
    if (!image) return false;
    for (const gfx::ImageRep& rep : image->GetToolkitImage().AsMultiScaleImage().image_reps()) {
      representations->push_back({rep.bitmap(), rep.scale()});
    }
    return true;
  }

  v8::MaybeLocal<v8::Object> MakeImage(v8::Isolate* isolate,
                                       std::vector<binding::ImageRepresentation> representations) override {
    // An isolate without the script bindings (a renderer's worker that runs no script runtime) has no native
    // images: the message does not read there.
    if (!gin::PerIsolateData::From(isolate)) return {};
    gfx::MultiScaleImage reps;
    for (binding::ImageRepresentation& representation : representations) {
      reps.AddRepresentation(gfx::ImageRep(std::move(representation.bitmap), representation.scale));
    }
    gin::Handle<NativeImage> image = NativeImage::Create(isolate, gfx::Image(reps));
    if (image.IsEmpty()) return {};
    return image.ToV8();
  }
};

}  // namespace

gin::WrapperInfo NativeImage::kWrapperInfo;

// static
void NativeImage::InstallCloneSeam() {
  // Made on the first call and never deleted, so the registered pointer stays valid until the
  // process ends; later calls register the same object again.
  static CloneSeam* seam = new CloneSeam();
  binding::SetNativeImageSeam(seam);
}

// static
const char* NativeImage::TypeName() { return kNativeImageTypeName; }

NativeImage::NativeImage(v8::Isolate* isolate, const gfx::Image& image) : image_(image), isolate_(isolate) {
  EnsureScaleFactors();
  ReportPixelMemory();
}

NativeImage::NativeImage(v8::Isolate* isolate, const base::FilePath& icon_path)
    : icon_path_(icon_path), isolate_(isolate) {
  EnsureScaleFactors();
  gfx::MultiScaleImage reps;
  // icon_path_ is already set by the initialiser list, so this loads from the file. The 256-pixel
  // handle also stays in the cache, and a later request for that size does not read the file
  // again.
  ui::AddImageRepFromIcon(&reps, GetIconHandle(256));
  image_ = gfx::Image(reps);
  ReportPixelMemory();
}

NativeImage::~NativeImage() {
  // Takes back exactly what ReportPixelMemory last reported, so V8's running total does not drift
  // as images come and go.
  isolate_->AdjustAmountOfExternalAllocatedMemory(-reported_external_memory_);
  // The cache owns its handles, so a handle from GetIconHandle must not be used after this object
  // is gone, nor destroyed by the caller.
  for (auto& [size, icon] : icon_cache_) win::DestroyIcon(icon);
}

win::HICON* NativeImage::IconCacheSlot(int32_t size) {
  // The cache is kept sorted by size, which the binary search here and in GetIconHandle depends
  // on. With 16 and 48 present, asking for 32 finds the entry for 48 and inserts the new one
  // before it. Callers fill the returned slot at once, before another insertion could move the
  // entries.
  auto it = std::lower_bound(icon_cache_.begin(), icon_cache_.end(), size,
                             [](const auto& entry, int32_t wanted) { return entry.first < wanted; });
  if (it == icon_cache_.end() || it->first != size) it = icon_cache_.insert(it, {size, nullptr});
  return &it->second;
}

win::HICON NativeImage::GetIconHandle(int32_t size) {
  auto it = std::lower_bound(icon_cache_.begin(), icon_cache_.end(), size,
                             [](const auto& entry, int32_t wanted) { return entry.first < wanted; });
  // A cached null is returned too: a size that failed to load once is not tried again during this
  // object's life.
  if (it != icon_cache_.end() && it->first == size) return it->second;
  if (!icon_path_.empty()) {
    win::HICON* slot = IconCacheSlot(size);
    // An icon inside an application archive is read from the real file the archive gives for it.
    base::FilePath file = icon_path_;
    // If the archive cannot be opened or the icon cannot be extracted, `file` remains the original
    // path and loading is tried with that.
    base::FilePath archive_path, inner_path;
    if (archive::SplitArchivePath(icon_path_, &archive_path, &inner_path, /*allow_archive_itself=*/false)) {
      scoped_refptr<archive::AppArchive> archive = archive::OpenSharedArchive(archive_path);
      base::FilePath extracted;
      if (archive && archive->ExtractToDisk(inner_path, &extracted)) file = extracted;
    }
    *slot = win::LoadIconFromFile(file, size, size);
    return *slot;
  }
  // Returns before a slot is made, so no null is cached: if AddScaleRepresentation later fills the
  // image, the next request can still produce an icon.
  if (image_.IsEmpty()) return nullptr;
  win::HICON* slot = IconCacheSlot(size);
  const gfx::MultiScaleImage reps = image_.AsMultiScaleImage();
  // The icon is made from the representation serving scale 1; on this branch `size` is only the
  // cache key and is not passed to the conversion.
  const gfx::ImageRep* rep = reps.GetRepresentation(1.0f);
  *slot = rep ? ui::CreateIconFromBitmap(rep->bitmap()) : nullptr;
  return *slot;
}

// static
void NativeImage::EnsureScaleFactors() {
  // Applies only in the browser process, and there only between the creation of the application
  // object and its readiness. In other cases the supported factors stay as they are.
  if (runtime::IsBrowserProcess() && runtime::HasApplicationObject() && !runtime::IsApplicationReady()) {
    ui::SetSupportedResourceScaleFactors({ui::k100Percent});
  }
}

void NativeImage::ReportPixelMemory() {
  int64_t bytes = 0;
  if (image_.HasMultiScaleImage()) {
    const gfx::MultiScaleImage reps = image_.AsMultiScaleImage();
    // Counts the stored bytes of the representation serving scale 1, not the sum over the
    // representations.
    const gfx::ImageRep* rep = reps.GetRepresentation(1.0f);
    if (rep) bytes = static_cast<int64_t>(rep->bitmap().pixels().size());
  }
  // V8 takes a change, not a total: if 400 bytes were reported before and the image now holds
  // 1,000, this adds 600. The new total must be stored afterwards for the next difference and for
  // the destructor.
  isolate_->AdjustAmountOfExternalAllocatedMemory(bytes - reported_external_memory_);
  reported_external_memory_ = bytes;
}

// static
gin::Handle<NativeImage> NativeImage::Create(v8::Isolate* isolate, const gfx::Image& image) {
  return gin::CreateHandle(isolate, std::make_unique<NativeImage>(isolate, image));
}

// static
gin::Handle<NativeImage> NativeImage::CreateBlank(v8::Isolate* isolate) { return Create(isolate, gfx::Image()); }

// static
gin::Handle<NativeImage> NativeImage::LoadFromPath(v8::Isolate* isolate, const base::FilePath& path) {
  base::FilePath resolved = path;
  // Absolute paths without parent references are used as given. An empty path skips resolving and
  // stays empty, and when resolving fails the original path is tried.
  if (!path.empty() && (!path.IsAbsolute() || path.ReferencesParent())) {
    // Making the path absolute may touch the disk, which this scope permits for the length of the
    // block.
    base::ScopedAllowBlocking allow_blocking;
    base::FilePath absolute = base::MakeAbsoluteFilePath(path);
    if (!absolute.empty()) resolved = absolute;
  }
  // Icon files take the constructor that remembers the path, because a bitmap alone could not
  // supply the other sizes GetIconHandle may be asked for.
  if (resolved.FinalExtension() == kIconFileExtension) {
    return gin::CreateHandle(isolate, std::make_unique<NativeImage>(isolate, resolved));
  }
  gfx::MultiScaleImage reps;
  ui::AddImageRepsFromPath(&reps, resolved, &ReadArchiveAwareFile);
  return Create(isolate, gfx::Image(reps));
}

// static
bool NativeImage::FromScriptValue(v8::Isolate* isolate, v8::Local<v8::Value> value, NativeImage** out,
                                  int failure_mode) {
  std::string failure;
  base::FilePath path;
  // Undefined leaves `path` empty and so follows the path branch, where an image that comes out
  // empty is a failure. An image object passed in is accepted even when it is empty.
  if (value->IsUndefined() || binding::Converter<base::FilePath>::FromScript(isolate, value, &path)) {
    gin::Handle<NativeImage> image = LoadFromPath(isolate, path);
    *out = image.get();
    // `*out` has already been set at this point, so callers must go by the return value and not by
    // the pointer. The script object owns the image, so the pointer is good only while that object
    // lives.
    if (!image.get() || image->GetToolkitImage().IsEmpty()) failure = kImageLoadFailedPrefix + path.value() + "'";
  } else {
    *out = static_cast<NativeImage*>(gin::UnwrapWrappable(value, &kWrapperInfo));
    if (!*out) failure = kNotAPathOrImageMessage;
  }
  if (failure.empty()) return true;
  // A mode other than these two reports the failure through the return value alone.
  if (failure_mode == kThrowOnFailure) {
    isolate->ThrowException(v8::Exception::Error(gin::StringToV8(isolate, failure)));
  } else if (failure_mode == kWarnOnFailure) {
    LOG(WARNING) << failure;
  }
  return false;
}

gin::ObjectTemplateBuilder NativeImage::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return gin::ObjectTemplateBuilder(isolate, TypeName())
      .SetMethod("toPNG", &NativeImage::EncodePng)
      .SetMethod("toJPEG", &NativeImage::EncodeJpeg)
      .SetMethod("toBitmap", &NativeImage::ReadPixelsCopy)
      .SetMethod("getBitmap", &NativeImage::RawPixelsCopy)
      .SetMethod("getScaleFactors", &NativeImage::ListScaleFactors)
      .SetMethod("getNativeHandle", &NativeImage::PlatformHandleUnsupported)
      .SetMethod("toDataURL", &NativeImage::EncodeDataUrl)
      .SetMethod("isEmpty", &NativeImage::HoldsNothing)
      .SetMethod("getSize", &NativeImage::SizeAtScale)
      .SetMethod("setTemplateImage", &NativeImage::SetInertFlag)
      .SetMethod("isTemplateImage", &NativeImage::InertFlag)
      .SetProperty("templateImage", &NativeImage::InertFlag, &NativeImage::SetInertFlag)
      .SetMethod("resize", &NativeImage::ScaledCopy)
      .SetMethod("crop", &NativeImage::SubsetCopy)
      .SetMethod("getAspectRatio", &NativeImage::WidthToHeightRatio)
      .SetMethod("addRepresentation", &NativeImage::AddScaleRepresentation);
}

v8::Local<v8::Value> NativeImage::EncodePng(gin::Arguments* args) {
  const float scale = ScaleFactorOption(args);
  if (scale == 1.0f) {
    // At scale 1 the image's own PNG bytes are used when it has them; otherwise the code below
    // encodes the bitmap, as it does for other scales.
    scoped_refptr<base::RefCountedBytes> png = image_.As1xPNGBytes();
    if (png && png->size() > 0) return BufferCopy(args->isolate(), png->front(), png->size());
  }
  RepAt at = RepAtScale(image_, scale);
  const gfx::ImageRep* rep = at.rep;
  std::optional<std::vector<uint8_t>> png = rep ? gfx::PngCodec::Encode(rep->bitmap()) : std::nullopt;
  if (!png) return EmptyBuffer(args->isolate());
  return BufferCopy(args->isolate(), png->data(), png->size());
}

v8::Local<v8::Value> NativeImage::EncodeJpeg(gin::Arguments* args) {
  int32_t quality = 0;
  // Quality is required: without a convertible number the call raises an argument error instead of
  // choosing a default.
  if (!args->GetNext(&quality)) {
    args->ThrowError();
    return {};
  }
  RepAt at = RepAtScale(image_, 1.0f);
  const gfx::ImageRep* rep = at.rep;
  std::optional<std::vector<uint8_t>> jpeg = rep ? gfx::JpegCodec::Encode(rep->bitmap(), quality) : std::nullopt;
  if (!jpeg || jpeg->empty()) return EmptyBuffer(args->isolate());
  return BufferCopy(args->isolate(), jpeg->data(), jpeg->size());
}

// Gives tightly packed pixels in BGRA order with premultiplied alpha, whatever row padding,
// channel order or alpha form the bitmap is stored with. The steps work on a new array buffer, so
// the image is not changed.
v8::Local<v8::Value> NativeImage::ReadPixelsCopy(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  RepAt at = RepAtScale(image_, ScaleFactorOption(args));
  const gfx::ImageRep* rep = at.rep;
  if (!rep || rep->is_null()) return EmptyBuffer(isolate);
  const gfx::Bitmap& bitmap = rep->bitmap();
  const uint64_t row_bytes = RowBytes(bitmap.width());
  const uint64_t size = row_bytes * bitmap.height();
  // A size of 0 covers an empty bitmap as well as rows that RowBytes refused. The format check is
  // needed because the loops below assume four bytes per pixel.
  if (size == 0 || gfx::Bitmap::BytesPerPixel(bitmap.color_type()) != 4) return EmptyBuffer(isolate);
  v8::Local<v8::ArrayBuffer> array_buffer = v8::ArrayBuffer::New(isolate, size);
  auto* target = static_cast<uint8_t*>(array_buffer->GetBackingStore()->Data());
  for (uint32_t y = 0; y < bitmap.height(); ++y) {
    // Rows are copied one at a time because stored rows may be longer than their pixels. At width
    // 3 a row has 12 bytes; if the stored stride is 16, the last 4 are left out.
    std::memcpy(target + y * row_bytes, bitmap.pixels().data() + static_cast<size_t>(y) * bitmap.row_bytes(),
                row_bytes);
  }
  const size_t pixel_count = static_cast<size_t>(bitmap.width()) * bitmap.height();
  if (bitmap.color_type() == gfx::ColorType::kRgba8888) {
    // Swaps bytes 0 and 2 of each pixel, turning RGBA into BGRA: 10, 20, 30, 255 becomes 30, 20,
    // 10, 255.
    for (size_t i = 0; i < pixel_count; ++i) std::swap(target[i * 4], target[i * 4 + 2]);
  }
  if (bitmap.alpha_type() == gfx::AlphaType::kUnpremultiplied) gfx::PremultiplyPixels(target, pixel_count);
  v8::Local<v8::Object> buffer;
  // The buffer is a view on `array_buffer`, so the pixels are not copied a second time.
  if (!node::Buffer::New(isolate, array_buffer, 0, size).ToLocal(&buffer)) return EmptyBuffer(isolate);
  return buffer;
}

// Unlike ReadPixelsCopy, this returns the bytes as stored: row padding, channel order and alpha
// form are left alone, so the length can exceed width times height times four.
v8::Local<v8::Value> NativeImage::RawPixelsCopy(gin::Arguments* args) {
  RepAt at = RepAtScale(image_, ScaleFactorOption(args));
  const gfx::ImageRep* rep = at.rep;
  if (!rep || rep->is_null()) return EmptyBuffer(args->isolate());
  const std::vector<uint8_t>& pixels = rep->bitmap().pixels();
  return BufferCopy(args->isolate(), pixels.data(), pixels.size());
}

v8::Local<v8::Value> NativeImage::ListScaleFactors(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  const gfx::MultiScaleImage reps = image_.AsMultiScaleImage();
  std::vector<v8::Local<v8::Value>> scales;
  // Keeps the order of the representations, without sorting or removing equal scales.
  for (const gfx::ImageRep& rep : reps.image_reps()) scales.push_back(v8::Number::New(isolate, rep.scale()));
  return v8::Array::New(isolate, scales.data(), scales.size());
}

void NativeImage::PlatformHandleUnsupported(gin::Arguments* args) {
  args->isolate()->ThrowException(v8::Exception::Error(gin::StringToV8(args->isolate(), kNoNativeHandleMessage)));
}

v8::Local<v8::Value> NativeImage::EncodeDataUrl(gin::Arguments* args) {
  RepAt at = RepAtScale(image_, ScaleFactorOption(args));
  const gfx::ImageRep* rep = at.rep;
  std::optional<std::vector<uint8_t>> png = rep ? gfx::PngCodec::Encode(rep->bitmap()) : std::nullopt;
  std::string url = "data:image/png;base64,";
  // When there is no representation or encoding fails, the result is the bare prefix
  // "data:image/png;base64," rather than an error.
  if (png) url += base::Base64Encode(std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
  return gin::StringToV8(args->isolate(), url);
}

bool NativeImage::HoldsNothing() { return image_.IsEmpty(); }

v8::Local<v8::Value> NativeImage::SizeAtScale(gin::Arguments* args) {
  RepAt at = RepAtScale(image_, OptionalScale(args));
  const gfx::ImageRep* rep = at.rep;
  // An image with no representation reports 0 by 0.
  const gfx::Size size = rep ? gfx::Size(rep->width(), rep->height()) : gfx::Size();
  return binding::Converter<gfx::Size>::ToScript(args->isolate(), size);
}

void NativeImage::SetInertFlag(gin::Arguments* args) {
  bool ignored = false;
  // The argument must still convert to a boolean, but its value is dropped; InertFlag returns
  // false afterwards as before.
  if (!args->GetNext(&ignored)) args->ThrowError();
}

bool NativeImage::InertFlag() { return false; }

v8::Local<v8::Value> NativeImage::ScaledCopy(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> options_value = args->PeekNext();
  if (args->next_index() >= args->Length() || !options_value->IsObject()) {
    v8::Local<v8::Object> not_an_object;
    // This read is there to fail: it records which argument was missing or of the wrong type, and
    // ThrowError builds its message from that.
    args->GetNext(&not_an_object);
    args->ThrowError();
    return {};
  }
  // Moves past the options, so the scale factor below is read from the argument after them. It
  // selects the representation whose size serves as the base.
  args->Skip();
  v8::Local<v8::Object> options = options_value.As<v8::Object>();
  const float scale = ScaleFactorOption(args);
  RepAt at = RepAtScale(image_, scale);
  const gfx::ImageRep* rep = at.rep;
  const int base_width = rep ? std::max(rep->width(), 0) : 0;
  const int base_height = rep ? std::max(rep->height(), 0) : 0;

  // A dimension the script leaves out keeps the base size, so with neither given the target is the
  // base size itself.
  int32_t width = base_width, height = base_height;
  const bool has_width = ReadOwn(isolate, options, "width", &width);
  const bool has_height = ReadOwn(isolate, options, "height", &height);
  if (width <= 0 && height <= 0) return CreateBlank(isolate).ToV8();
  gfx::Size target(std::max(width, 0), std::max(height, 0));
  // With exactly one dimension given, the other follows the base's proportions. From a 200 by 100
  // base, a width of 50 gives height 25 and a height of 50 gives width 100; a width of 5 gives
  // 2.5, which rounds to 3. When both are given they are used as they stand, even if that distorts
  // the image.
  if (has_width != has_height) {
    const bool known = base_width > 0 && base_height > 0;
    const float aspect = known ? static_cast<float>(base_width) / static_cast<float>(base_height) : 1.0f;
    if (has_width) {
      const float ratio = known ? 1.0f / aspect : 1.0f;
      target.set_height(static_cast<int>(std::lround(static_cast<double>(target.width()) * ratio)));
    } else {
      target.set_width(static_cast<int>(std::lround(static_cast<double>(target.height()) * aspect)));
    }
  }
  gfx::ResizeQuality quality = gfx::ResizeQuality::kBest;
  std::string quality_name;
  // Other names, "best" and misspelt ones included, keep the best quality and raise no error.
  if (ReadOwn(isolate, options, "quality", &quality_name)) {
    if (quality_name == "good") quality = gfx::ResizeQuality::kGood;
    if (quality_name == "better") quality = gfx::ResizeQuality::kBetter;
  }
  const gfx::MultiScaleImage resized = gfx::ResizeMultiScaleImage(image_.AsMultiScaleImage(), target, quality);
  return Create(isolate, gfx::Image(resized)).ToV8();
}

v8::Local<v8::Value> NativeImage::SubsetCopy(gin::Arguments* args) {
  gfx::Rect rect;
  if (args->next_index() >= args->Length() ||
      !binding::Converter<gfx::Rect>::FromScript(args->isolate(), args->PeekNext(), &rect)) {
    v8::Local<v8::Object> refused;
    args->GetNext(&refused);  // marks the argument as taken or missing for the error
    args->ThrowError();
    return {};
  }
  args->Skip();
  // The rectangle is passed on as the script gave it, and the crop becomes a new object while this
  // one keeps its image.
  return Create(args->isolate(), gfx::Image(gfx::SubsetMultiScaleImage(image_.AsMultiScaleImage(), rect))).ToV8();
}

float NativeImage::WidthToHeightRatio(gin::Arguments* args) {
  RepAt at = RepAtScale(image_, OptionalScale(args));
  const gfx::ImageRep* rep = at.rep;
  const int width = rep ? std::max(rep->width(), 0) : 0;
  const int height = rep ? std::max(rep->height(), 0) : 0;
  // An image without a usable size counts as square, which also avoids dividing by zero; 200 by
  // 100 gives 2.
  if (width <= 0 || height <= 0) return 1.0f;
  return static_cast<float>(width) / static_cast<float>(height);
}

void NativeImage::AddScaleRepresentation(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> options_value = args->PeekNext();
  if (args->next_index() >= args->Length() || !options_value->IsObject()) {
    v8::Local<v8::Object> not_an_object;
    args->GetNext(&not_an_object);
    args->ThrowError();
    return;
  }
  args->Skip();
  v8::Local<v8::Object> options = options_value.As<v8::Object>();
  int32_t width = 0, height = 0;
  double scale = 1.0;
  ReadOwn(isolate, options, "width", &width);
  ReadOwn(isolate, options, "height", &height);
  ReadOwn(isolate, options, "scaleFactor", &scale);
  // Rounded to float precision because the scale options used for lookups are floats too: a
  // script's 1.1 then becomes the same value here as in a later request for 1.1.
  scale = static_cast<float>(scale);

  gfx::MultiScaleImage reps = image_.AsMultiScaleImage();
  bool added = false;
  v8::Local<v8::Value> buffer = OwnProperty(isolate, options, "buffer");
  net::Url data_url;
  // A Node buffer takes precedence: if its bytes give no image, "dataURL" is not tried. A "buffer"
  // of another type is passed over and "dataURL" is read instead. Width and height matter only for
  // the buffer form.
  if (!buffer.IsEmpty() && node::Buffer::HasInstance(buffer)) {
    added = ui::AddImageRepFromBuffer(&reps, reinterpret_cast<const uint8_t*>(node::Buffer::Data(buffer)),
                                      node::Buffer::Length(buffer), width, height, scale);
  } else if (ReadOwn(isolate, options, "dataURL", &data_url)) {
    added = AddRepFromDataUrl(&reps, data_url, scale);
  }
  if (added && image_.IsEmpty()) image_ = gfx::Image(reps);
}

}  // namespace api
