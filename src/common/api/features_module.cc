/*
 * Publishes a set of yes/no answers about optional features to scripts: the initialiser binds
 * functions without arguments, each returning a constant, so calls share no state and may come in
 * any order.
 */
#include "src/common/api/features_module.h"

#include "src/binding/module_exports.h"

namespace api {

namespace {

bool IsBuiltinSpellCheckerEnabled() { return true; }
bool IsPdfViewerEnabled() { return true; }
bool IsFakeLocationProviderEnabled() { return false; }
bool IsPrintingEnabled() { return true; }
bool IsCastingEnabled() { return false; }
bool IsExtensionsEnabled() { return true; }

}  // namespace

void InitializeFeaturesModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                              v8::Local<v8::Context> context, void* /*priv*/) {
  // A script sees a function only if it is chained here; the quoted name is what scripts call.
  binding::ModuleExports(exports, context)
      .SetMethod("isBuiltinSpellCheckerEnabled", &IsBuiltinSpellCheckerEnabled)
      .SetMethod("isPdfViewerEnabled", &IsPdfViewerEnabled)
      .SetMethod("isFakeLocationProviderEnabled", &IsFakeLocationProviderEnabled)
      .SetMethod("isPrintingEnabled", &IsPrintingEnabled)
      .SetMethod("isCastingEnabled", &IsCastingEnabled)
      .SetMethod("isExtensionsEnabled", &IsExtensionsEnabled);
}

}  // namespace api
