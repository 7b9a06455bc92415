/*
 * Keeps the process's crash keys in annotations that stay in place until it ends. Dynamic keys sit
 * in two parallel deques: a new key is appended to both, a known one has its annotation
 * overwritten, and removal clears the value but keeps the entry. The two fixed keys have
 * annotations of their own outside the deques, so GetCrashKeys does not list them.
 */
#include "src/runtime/crash_keys.h"

#include <deque>
#include <map>
#include <string_view>

#include "build_fuses.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/process/environment.h"
#include "engine/crash/annotation.h"
#include "src/binding/current_environment.h"
#include "src/runtime/process_type_switch.h"
#include "src/runtime/process_warning.h"
#include "src/runtime/run_as_script_runtime.h"

namespace runtime {
namespace {

using DynamicCrashKey = crash::StringAnnotation<kMaxCrashValueSize>;

// Keys in the order they were first set, and their annotations at the same positions. Both only grow, and
// a deque never moves its elements: each annotation points at its key's characters, and the crash handler
// may read any of them at any moment.
std::deque<std::string>& KeyNames() {
  // Not destroyed at exit, so a crash during shutdown still finds the characters its annotations
  // point at.
  static base::NoDestructor<std::deque<std::string>> names;
  return *names;
}

std::deque<DynamicCrashKey>& KeyAnnotations() {
  static base::NoDestructor<std::deque<DynamicCrashKey>> annotations;
  return *annotations;
}

// The position of `key` in the key list, or -1.
long FindKey(std::string_view key) {
  const std::deque<std::string>& names = KeyNames();
  for (size_t i = 0; i < names.size(); ++i) {
    // Cleared keys are found too, so setting one again reuses its position instead of adding a
    // duplicate.
    if (names[i] == key) return static_cast<long>(i);
  }
  return -1;
}

std::string TooLongKeyMessage(const std::string& key) {
  return "The crash key \"" + key + "\" was not set: crash key names must be shorter than " +
         std::to_string(kMaxCrashKeyLength) + " characters";
}

crash::StringAnnotation<kProcessTypeCrashKeySize>& ProcessTypeKey() {
  static base::NoDestructor<crash::StringAnnotation<kProcessTypeCrashKeySize>> key(kProcessTypeCrashKey);
  return *key;
}

crash::StringAnnotation<8>& PlatformKey() {
  static base::NoDestructor<crash::StringAnnotation<8>> key(kPlatformCrashKey);
  return *key;
}

}  // namespace

void SetCrashKey(const std::string& key, const std::string& value) {
  // A name of 39 bytes is accepted, one of 40 is refused. The size counts bytes, not characters.
  if (key.size() >= kMaxCrashKeyLength) {
    v8::Isolate* isolate = v8::Isolate::TryGetCurrent();
    if (node::Environment* environment = binding::CurrentEnvironment(isolate)) {
      EmitProcessWarning(environment, TooLongKeyMessage(key), kCrashKeyWarningType);
    } else {
      LOG(WARNING) << TooLongKeyMessage(key);
    }
    return;
  }
  long index = FindKey(key);
  if (index < 0) {
    // The name goes in first because the annotation must point at the stored copy; the characters
    // of `key` belong to the caller and may be gone after this call.
    KeyNames().push_back(key);
    KeyAnnotations().emplace_back(KeyNames().back().c_str());
    index = static_cast<long>(KeyNames().size() - 1);
  }
  KeyAnnotations()[static_cast<size_t>(index)].Set(value);
}

void RemoveCrashKey(const std::string& key) {
  const long index = FindKey(key);
  if (index >= 0) KeyAnnotations()[static_cast<size_t>(index)].Clear();
}

v8::Local<v8::Object> GetCrashKeys(v8::Isolate* isolate) {
  // The map puts the keys in byte order. Its views point into the deques and the annotations,
  // which nothing changes before the object is built.
  std::map<std::string_view, std::string_view> keys;
  const std::deque<std::string>& names = KeyNames();
  const std::deque<DynamicCrashKey>& annotations = KeyAnnotations();
  for (size_t i = 0; i < names.size(); ++i) {
    if (annotations[i].is_set()) keys.emplace(names[i], annotations[i].value());
  }

  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  for (const auto& [name, value] : keys) {
    v8::Local<v8::String> script_name;
    v8::Local<v8::String> script_value;
    if (!v8::String::NewFromUtf8(isolate, name.data(), v8::NewStringType::kNormal, static_cast<int>(name.size()))
             .ToLocal(&script_name) ||
        !v8::String::NewFromUtf8(isolate, value.data(), v8::NewStringType::kNormal, static_cast<int>(value.size()))
             .ToLocal(&script_value)) {
      // A pair that cannot be made into script strings is left out, and the others still get
      // through.
      continue;
    }
    // Defines an own property without running setters, so even a key called "__proto__" ends up as
    // plain data.
    object->CreateDataProperty(context, script_name, script_value).Check();
  }
  return scope.Escape(object);
}

void SetProcessTypeCrashKey(const base::CommandLine& command_line) {
  // Asked before the switch is read: a plain script runtime started without a type would otherwise
  // be labelled as the main process.
  if (ShouldRunAsScriptRuntime(fuses::kRunAsScriptRuntime, *base::Environment::Create())) {
    ProcessTypeKey().Set(kScriptRuntimeProcessTypeText);
    return;
  }
  const std::string type = command_line.GetSwitchValueNative(kProcessTypeSwitch);
  ProcessTypeKey().Set(type.empty() ? kBrowserProcessTypeText : type);
}

void SetPlatformCrashKey() { PlatformKey().Set(kPlatformText); }

}  // namespace runtime
