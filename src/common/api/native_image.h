#pragma once

// The script object that stands for one image: a toolkit image (gfx::Image) behind a wrapper, with its pixel
// memory reported to the script engine. Scripts never make one with `new`: native code and the native image
// module create them, and the wrapper owns the object from then on.
//
//   gin::Handle<api::NativeImage> image = api::NativeImage::Create(isolate, toolkit_image);
//   if (image.IsEmpty()) return;             // no wrapper could be made
//   Use(image->GetToolkitImage());
//
//   api::NativeImage* icon = nullptr;         // a path or an image object from a script argument
//   if (!api::NativeImage::FromScriptValue(isolate, value, &icon, api::NativeImage::kThrowOnFailure)) return;
//
// Everything runs on the thread of the process's scripts. The members scripts see are listed in docs/api.md.

#include <v8.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/gin/handle.h"
#include "engine/gin/wrappable.h"
#include "engine/ui/image.h"
#include "engine/win/win_types.h"

namespace gin {
class Arguments;
}

namespace api {

class NativeImage final : public gin::Wrappable<NativeImage> {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // How FromScriptValue reports a value that yields no image.
  enum FailureMode { kThrowOnFailure = 0, kWarnOnFailure = 1, kSilentOnFailure = 2 };

  // The 11-character type name, also the class name scripts see.
  static const char* TypeName();

  NativeImage(v8::Isolate* isolate, const gfx::Image& image);
  // An image read from an icon file: its entry for 256 pixels, at scale 1.
  NativeImage(v8::Isolate* isolate, const base::FilePath& icon_path);
  NativeImage(const NativeImage&) = delete;
  NativeImage& operator=(const NativeImage&) = delete;
  ~NativeImage() override;

  static gin::Handle<NativeImage> Create(v8::Isolate* isolate, const gfx::Image& image);
  static gin::Handle<NativeImage> CreateBlank(v8::Isolate* isolate);
  // Never throws: a missing or unreadable file gives an object whose image is empty.
  static gin::Handle<NativeImage> LoadFromPath(v8::Isolate* isolate, const base::FilePath& path);

  // A string (or null or undefined, the empty path) is loaded as a path; any other value must be an image
  // object. True when it gave a usable image. `*out` is set to the loaded object even when its image is
  // empty, and to null for a value that is neither.
  static bool FromScriptValue(v8::Isolate* isolate, v8::Local<v8::Value> value, NativeImage** out, int failure_mode);

  const gfx::Image& GetToolkitImage() const { return image_; }

  // An icon of `size` pixels that the object owns until it dies; null when none can be made. Made once per
  // size (a failure is remembered too): from the icon file the object was loaded from, else from the image's
  // scale-1 bitmap as it is.
  win::HICON GetIconHandle(int32_t size);

  // Lets the structured-clone serializer carry image objects as their bitmaps. Idempotent; the seam lives
  // for the rest of the process.
  static void InstallCloneSeam();

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return TypeName(); }

 private:
  // In the main process, while its application starts: the toolkit's image scales become 100 % alone.
  static void EnsureScaleFactors();
  // Tells the script engine how much pixel memory the image holds now.
  void ReportPixelMemory();

  // The script members.
  v8::Local<v8::Value> EncodePng(gin::Arguments* args);
  v8::Local<v8::Value> EncodeJpeg(gin::Arguments* args);
  v8::Local<v8::Value> ReadPixelsCopy(gin::Arguments* args);
  v8::Local<v8::Value> RawPixelsCopy(gin::Arguments* args);
  v8::Local<v8::Value> ListScaleFactors(gin::Arguments* args);
  void PlatformHandleUnsupported(gin::Arguments* args);
  v8::Local<v8::Value> EncodeDataUrl(gin::Arguments* args);
  bool HoldsNothing();
  v8::Local<v8::Value> SizeAtScale(gin::Arguments* args);
  void SetInertFlag(gin::Arguments* args);
  bool InertFlag();
  v8::Local<v8::Value> ScaledCopy(gin::Arguments* args);
  v8::Local<v8::Value> SubsetCopy(gin::Arguments* args);
  float WidthToHeightRatio(gin::Arguments* args);
  void AddScaleRepresentation(gin::Arguments* args);

  // The slot of `size` in the icon cache, made when missing.
  win::HICON* IconCacheSlot(int32_t size);

  base::FilePath icon_path_;
  // By ascending size; a null handle remembers a failure.
  std::vector<std::pair<int32_t, win::HICON>> icon_cache_;
  gfx::Image image_;
  v8::Isolate* const isolate_;
  int64_t reported_external_memory_ = 0;
};

}  // namespace api
