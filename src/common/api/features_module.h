#pragma once

// The build-feature module, which every process type may load: which optional features this build has. Each
// answer is fixed when the executable is built.
//
//   const features = process._linkedBinding('kestrane_features');
//   features.isPdfViewerEnabled();   // true
//
// Exports: isBuiltinSpellCheckerEnabled, isPdfViewerEnabled, isFakeLocationProviderEnabled, isPrintingEnabled,
// isCastingEnabled, isExtensionsEnabled (see docs/api.md).

#include <v8.h>

namespace api {

// The module's initialiser (record "kestrane_features", see builtin_modules.inc): sets the exports on `exports`.
void InitializeFeaturesModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context, void* priv);

}  // namespace api
