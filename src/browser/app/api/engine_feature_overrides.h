#pragma once

// The engine's feature switches as the command line set them, for scripts:
// { enabled: [names...], disabled: [names...] }, each list in byte order; both empty before the feature list
// is set up.

#include <v8.h>

namespace api {

v8::Local<v8::Value> GetEngineFeatureOverrides(v8::Isolate* isolate);

}  // namespace api
