#pragma once

// Three small modules every process type may load, each a set of plain functions:
//
//   const cl = process._linkedBinding('kestrane_command_line');
//   cl.appendSwitch('log-file-path', '/tmp/a.log');   // a name ending in "-path" takes a path
//   cl.hasSwitch('log-file-path');                    // true; getSwitchValue gives '/tmp/a.log'
//   const env = process._linkedBinding('kestrane_environment');
//   env.setVar('NAME', 'value'); env.getVar('UNSET');  // true; null
//   process._linkedBinding('kestrane_common_crash_reporter');   // {}
//
// They change the process's own command line and environment, which every later reader in the process sees.

#include <v8.h>

namespace api {

inline constexpr char kCommandLineModuleName[] = "kestrane_command_line";
inline constexpr char kEnvironmentModuleName[] = "kestrane_environment";
inline constexpr char kCrashReportingSupportModuleName[] = "kestrane_common_crash_reporter";

// A switch whose name ends in this (in any letter case) takes a path as its value.
inline constexpr char kPathSwitchSuffix[] = "-path";

void InitializeCommandLineModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context, void* priv);
void InitializeEnvironmentModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context, void* priv);
// Nothing to export on this platform.
void InitializeCrashReportingSupportModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                           v8::Local<v8::Context> context, void* priv);

}  // namespace api
