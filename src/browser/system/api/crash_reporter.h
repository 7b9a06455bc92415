#pragma once

// The crash-reporter module of the main process: starts crash reporting once per process with the upload
// settings, the global annotations and the extra parameters; changes and lists the extra parameters (the
// process's crash keys); lists the reports the server accepted; reads and changes whether reports go to the
// server. The settings live in the process's crash-reporter client (src/runtime/crash_reporter_client.h), the
// parameters in the crash-key table (src/runtime/crash_keys.h); the started flag is the module's one state.
// With uploads on, reports finished in the crash-dump directory go to the upload URL, each once (the root
// object's crash::ReportUploader): an https URL, or http to a loopback address, else none leaves the machine.
// Main thread only.

#include <v8.h>

#include <string>

#include "src/binding/string_map_converter.h"

namespace api {

// Export names.
inline constexpr char kStartCrashReporterExport[] = "start";
inline constexpr char kAddExtraParameterExport[] = "addExtraParameter";
inline constexpr char kRemoveExtraParameterExport[] = "removeExtraParameter";
inline constexpr char kGetParametersExport[] = "getParameters";
inline constexpr char kGetUploadedReportsExport[] = "getUploadedReports";
inline constexpr char kSetUploadToServerExport[] = "setUploadToServer";
inline constexpr char kGetUploadToServerExport[] = "getUploadToServer";

// Keys of an uploaded-report entry.
inline constexpr char kUploadedReportDateKey[] = "date";
inline constexpr char kUploadedReportIdKey[] = "id";

// The start function. Later calls do nothing, whatever their arguments.
void StartCrashReporting(const std::string& upload_url, bool upload_to_server, bool unused_flag,
                         bool second_upload_flag, bool third_upload_flag, const binding::StringMap& global_annotations,
                         const binding::StringMap& extra_parameters, bool is_script_runtime_process);
bool CrashReportingStarted();

void InitializeCrashReporterModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context, void* priv);

}  // namespace api
