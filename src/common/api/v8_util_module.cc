#include "src/common/api/v8_util_module.h"

#include <v8-profiler.h>

#include <memory>
#include <string>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/task_runner.h"
#include "engine/gin/converter.h"
#include "src/binding/call_arguments.h"
#include "src/binding/conversion_error.h"
#include "src/binding/module_exports.h"
#include "src/binding/script_wrapper_base.h"

namespace api {

namespace {

// The same name always gives the same key, in every context of the isolate.
v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate, const std::string& name) {
  return v8::Private::ForApi(isolate, gin::StringToV8(isolate, name));
}

v8::Local<v8::Value> GetHiddenValue(v8::Isolate* isolate, v8::Local<v8::Object> object, const std::string& key) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Private> private_key = PrivateKey(isolate, key);
  v8::Local<v8::Value> value;
  if (!object->HasPrivate(context, private_key).FromMaybe(false) ||
      !object->GetPrivate(context, private_key).ToLocal(&value)) {
    return v8::Undefined(isolate);
  }
  return value;
}

void SetHiddenValue(v8::Isolate* isolate, v8::Local<v8::Object> object, const std::string& key,
                    binding::CallArguments* args) {
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value)) return;
  (void)object->SetPrivate(isolate->GetCurrentContext(), PrivateKey(isolate, key), value).IsNothing();
}

void GetObjectHash(binding::CallArguments* args, v8::Local<v8::Object> object) {
  // Only a wrapper can have lost its native side; any other object has no internal field to clear.
  if (object->InternalFieldCount() > 0 && binding::IsWrappedObjectDestroyed(object)) {
    return binding::ThrowDestroyedObjectError(args);
  }
  args->Return(static_cast<int32_t>(object->GetIdentityHash()));
}

void TakeHeapSnapshot(v8::Isolate* isolate) {
  // The profiler keeps the snapshot; developer tools attached to the isolate can read it.
  (void)isolate->GetHeapProfiler()->TakeHeapSnapshot();
}

void RequestGarbageCollectionForTesting(v8::Isolate* isolate) {
  // The engine refuses this (by stopping the process) unless it was started with --expose-gc.
  isolate->RequestGarbageCollectionForTesting(v8::Isolate::kFullGarbageCollection);
}

void TriggerFatalErrorForTesting(v8::Isolate* isolate) {
  // Two extensions that depend on each other: installing either one into a context is a fatal engine error.
  // The engine keeps the dependency lists for as long as the extensions are registered.
  static const char* kFirstDependencies[] = {"b"};
  static const char* kSecondDependencies[] = {"a"};
  v8::RegisterExtension(std::make_unique<v8::Extension>("a", "", 1, kFirstDependencies));
  v8::RegisterExtension(std::make_unique<v8::Extension>("b", "", 1, kSecondDependencies));
  v8::ExtensionConfiguration configuration(1, kSecondDependencies);
  (void)v8::Context::New(isolate, &configuration);
}

}  // namespace

void RunCurrentThreadUntilIdle() {
  // A thread without a default runner has no loop to run.
  if (!base::SingleThreadTaskRunner::CurrentDefaultHandle::IsSet()) return;
  // Called from script, so from inside one of the loop's tasks: only a nestable loop runs tasks there. In
  // script-runtime mode the loop is the script runtime's task runner, which runs its ready tasks and never
  // re-enters the script runtime's own loop.
  base::RunLoop(base::RunLoop::Type::kNestableTasksAllowed).RunUntilIdle();
}

void InitializeScriptEngineUtilModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                      v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context)
      .SetMethod("getHiddenValue", &GetHiddenValue)
      .SetMethod("setHiddenValue", &SetHiddenValue)
      .SetMethod("getObjectHash", &GetObjectHash)
      .SetMethod("takeHeapSnapshot", &TakeHeapSnapshot)
      .SetMethod("requestGarbageCollectionForTesting", &RequestGarbageCollectionForTesting)
      .SetMethod("triggerFatalErrorForTesting", &TriggerFatalErrorForTesting)
      .SetMethod("runUntilIdle", &RunCurrentThreadUntilIdle);
}

}  // namespace api
