#include "src/browser/test_controls/builtin_script_controls.h"

#include "src/binding/dictionary.h"
#include "src/binding/module_exports.h"
#include "src/runtime/builtin_script_compiler.h"

namespace test_controls {

namespace {

// { accepted, rejected }: the caches the engine took, and those it refused, for the main thread's built-in
// scripts so far.
v8::Local<v8::Value> BuiltinCodeCacheCounts(v8::Isolate* isolate) {
  const runtime::BuiltinScriptCompiler::CacheCounts& counts =
      runtime::BuiltinScriptCompiler::ForCurrentThread().counts();
  binding::Dictionary result = binding::Dictionary::CreateEmpty(isolate);
  result.Set("accepted", counts.accepted);
  result.Set("rejected", counts.rejected);
  return result.GetHandle();
}

}  // namespace

void AddBuiltinScriptControls(binding::ModuleExports& members) {
  members.SetMethod("builtinCodeCacheCounts", &BuiltinCodeCacheCounts);
}

}  // namespace test_controls
