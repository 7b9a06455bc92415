#pragma once

// Images between scripts and native members. A member that takes an image takes an image object or the path
// of an image file; an image goes back to scripts as a new image object holding a copy of it.
//
//   gfx::Image icon;                                         // stays empty for null and undefined
//   if (!binding::ConvertFromScript(isolate, value, &icon)) return;   // the member raises the argument error
//   return binding::ConvertToScript(isolate, icon);          // a new image object
//
// A path loads as api::NativeImage::LoadFromPath loads it (scale variants, icon files, paths into archives);
// a path that gives no image, the empty one included, does not convert. An image object converts even when
// its image is empty.

#include <v8.h>

#include "engine/ui/gfx/multi_scale_image.h"
#include "engine/ui/image.h"
#include "src/binding/converter.h"

namespace binding {

template <>
struct Converter<gfx::Image> {
  // Empty when no image object can be made.
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const gfx::Image& image);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Image* out);
};

// The multi-scale form of what the image converter reads.
template <>
struct Converter<gfx::MultiScaleImage> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::MultiScaleImage* out);
};

}  // namespace binding
