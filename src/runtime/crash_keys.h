#pragma once

// Crash keys: named values that every crash report of the process carries (engine/crash/annotation.h).
//
// Two fixed keys are set by every process at start: its process type and its platform. Dynamic keys are set
// and cleared by name from scripts (process.crashReporter in the main process, the renderer's crash-reporter
// module); they are used from the thread that runs scripts only.

#include <v8.h>

#include <cstddef>
#include <string>

#include "engine/base/process/command_line.h"

namespace runtime {

// Names of the two fixed keys and their texts.
inline constexpr char kProcessTypeCrashKey[] = "process_type";
inline constexpr char kPlatformCrashKey[] = "platform";
inline constexpr char kBrowserProcessTypeText[] = "browser";
inline constexpr char kScriptRuntimeProcessTypeText[] = "node";
inline constexpr char kPlatformText[] = "win32";
inline constexpr size_t kProcessTypeCrashKeySize = 16;

// A dynamic key must be shorter than this many bytes; its value is cut to kMaxCrashValueSize bytes.
inline constexpr size_t kMaxCrashKeyLength = 40;
inline constexpr size_t kMaxCrashValueSize = 20320;
// The type of the warning that refuses a key that is too long.
inline constexpr char kCrashKeyWarningType[] = "kestrane";

// The names under which scripts reach SetCrashKey, RemoveCrashKey and GetCrashKeys, the same wherever they are
// offered: the plain script runtime's process object and the renderer's crash-reporter module.
inline constexpr char kSetCrashKeyFunctionName[] = "addExtraParameter";
inline constexpr char kRemoveCrashKeyFunctionName[] = "removeExtraParameter";
inline constexpr char kGetCrashKeysFunctionName[] = "getParameters";

// Sets a dynamic key. A key of kMaxCrashKeyLength bytes or more is refused: scripts get a process warning
// in the environment of the current context, or, with no script environment current, the refusal is
// logged. Setting a key again replaces its value.
void SetCrashKey(const std::string& key, const std::string& value);
// Clears a key; it comes back when set again. An unknown key is ignored.
void RemoveCrashKey(const std::string& key);
// A plain object with one string property per dynamic key that has a value, in byte order of the keys.
// The fixed keys are not part of it.
v8::Local<v8::Object> GetCrashKeys(v8::Isolate* isolate);

// The process-type key: the script-runtime text when the process runs as a plain script runtime, the browser
// text for the main process (an empty "type" switch in `command_line`), otherwise the switch's value cut to
// kProcessTypeCrashKeySize bytes.
void SetProcessTypeCrashKey(const base::CommandLine& command_line);
void SetPlatformCrashKey();

}  // namespace runtime
