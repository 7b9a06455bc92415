#include "src/common/api/features_module.h"

#include "src/binding/dictionary.h"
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
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  binding::Dictionary module(isolate, exports);
  // When setting one fails its exception is pending, and the script that asked for the module sees it.
  (void)(module.SetMethod("isBuiltinSpellCheckerEnabled", &IsBuiltinSpellCheckerEnabled) &&
         module.SetMethod("isPdfViewerEnabled", &IsPdfViewerEnabled) &&
         module.SetMethod("isFakeLocationProviderEnabled", &IsFakeLocationProviderEnabled) &&
         module.SetMethod("isPrintingEnabled", &IsPrintingEnabled) &&
         module.SetMethod("isCastingEnabled", &IsCastingEnabled) &&
         module.SetMethod("isExtensionsEnabled", &IsExtensionsEnabled));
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
