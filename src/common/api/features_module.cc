#include "src/common/api/features_module.h"

#include "src/binding/module_exports.h"
#include "src/runtime/builtin_module_registration.h"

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
  binding::ModuleExports(exports, context)
      .SetMethod("isBuiltinSpellCheckerEnabled", &IsBuiltinSpellCheckerEnabled)
      .SetMethod("isPdfViewerEnabled", &IsPdfViewerEnabled)
      .SetMethod("isFakeLocationProviderEnabled", &IsFakeLocationProviderEnabled)
      .SetMethod("isPrintingEnabled", &IsPrintingEnabled)
      .SetMethod("isCastingEnabled", &IsCastingEnabled)
      .SetMethod("isExtensionsEnabled", &IsExtensionsEnabled);
}

}  // namespace api

namespace runtime {

namespace {

node::node_module g_features_record = MakeModuleRecord(api::kFeaturesModuleName, &api::InitializeFeaturesModule);

}  // namespace

template <>
void ModuleRegistrationStub<BuiltinModule::kFeatures>() {
  RegisterModuleRecord(&g_features_record);
}

}  // namespace runtime
