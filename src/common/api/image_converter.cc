/*
 * Converts between script values and native images, with api::NativeImage as the script-side form.
 * The multi-scale converter reads through the plain image converter, so both accept the same
 * values.
 */
#include "src/common/api/image_converter.h"

#include "engine/base/files/file_path.h"
#include "src/binding/file_path_converter.h"
#include "src/common/api/native_image.h"

namespace binding {

// static
v8::Local<v8::Value> Converter<gfx::Image>::ToScript(v8::Isolate* isolate, const gfx::Image& image) {
  gin::Handle<api::NativeImage> object = api::NativeImage::Create(isolate, image);
  if (object.IsEmpty()) return {};
  return object.ToV8();
}

// static
bool Converter<gfx::Image>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Image* out) {
  // Succeeds without writing `*out`, so the caller's initial value stands.
  if (value->IsNullOrUndefined()) return true;
  if (value->IsString()) {
    base::FilePath path;
    if (!Converter<base::FilePath>::FromScript(isolate, value, &path)) return false;
    gin::Handle<api::NativeImage> loaded = api::NativeImage::LoadFromPath(isolate, path);
    if (loaded.IsEmpty() || loaded->GetToolkitImage().IsEmpty()) return false;
    *out = loaded->GetToolkitImage();
    return true;
  }
  // Null for a value that wraps no NativeImage, such as a number or a plain object.
  auto* object = static_cast<api::NativeImage*>(gin::UnwrapWrappable(value, &api::NativeImage::kWrapperInfo));
  if (!object) return false;
  *out = object->GetToolkitImage();
  return true;
}

// static
bool Converter<gfx::MultiScaleImage>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                 gfx::MultiScaleImage* out) {
  gfx::Image image;
  // For null or undefined `image` stays empty and is still assigned below, so here `*out` is
  // overwritten.
  if (!Converter<gfx::Image>::FromScript(isolate, value, &image)) return false;
  *out = image.AsMultiScaleImage();
  return true;
}

}  // namespace binding
