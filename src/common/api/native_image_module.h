#pragma once

// The native image module, which every process type may load: the factory of image objects.
//
//   const { nativeImage } = process._linkedBinding('kestrane_native_image');
//   const image = nativeImage.createFromBitmap(pixels, { width: 2, height: 2 });   // 16 bytes of BGRA
//   nativeImage.createFromPath('/a/icon.png').getScaleFactors();                   // [1, 2] with icon@2x.png
//
// The function names and messages are listed in docs/api.md.

#include <v8.h>

namespace api {

inline constexpr char kNativeImageModuleName[] = "kestrane_native_image";

void InitializeNativeImageModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context, void* priv);

}  // namespace api
