/*
 * Starts crash reporting at most once in a process and lets script read and change what
 * accompanies a report. A start fills the process's crash-reporter client, then the crash keys,
 * then initializes the engine's crash reporting, and in the browser process finally hands the dump
 * directory to the process object for uploading. The upload functions work on that same client,
 * which StartCrashReporting creates.
 */
#include "src/browser/system/api/crash_reporter.h"

#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/base/trace_event/scoped_trace_slice.h"
#include "engine/crash/crash_reporting.h"
#include "engine/crash/upload_list.h"
#include "src/binding/dictionary.h"
#include "src/binding/module_exports.h"
#include "src/binding/time_converter.h"
#include "src/browser/browser_process_object.h"
#include "src/runtime/crash_keys.h"
#include "src/runtime/crash_reporter_client.h"
#include "src/runtime/process_type.h"
#include "src/runtime/trace_category.h"

namespace binding {

template <>
struct Converter<crash::UploadedReport> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const crash::UploadedReport& report) {
    Dictionary entry = Dictionary::CreateEmpty(isolate);
    // A failed date stops the process, so script never sees an entry without one; the id is set
    // without such a check.
    CHECK(entry.Set(api::kUploadedReportDateKey, report.upload_time)) << "an upload entry without its date";
    entry.Set(api::kUploadedReportIdKey, report.upload_id);
    return entry.GetHandle();
  }
};

}  // namespace binding

namespace api {

namespace {

bool g_started = false;

std::vector<crash::UploadedReport> GetUploadedReports() {
  base::FilePath dump_directory;
  // With no known dump directory the answer is an empty list, which script cannot tell from a
  // record without uploads.
  if (!runtime::CrashReporterClient::Get()->GetCrashDumpLocation(&dump_directory)) return {};
  // The record is a small local file, read at once as the script asks.
  base::ScopedAllowBlocking allow_blocking;
  return crash::ReadUploadList(dump_directory);
}

void SetUploadToServer(bool upload_to_server) {
  runtime::CrashReporterClient::Get()->SetUploadToServer(upload_to_server);
}

bool GetUploadToServer() { return runtime::CrashReporterClient::Get()->GetUploadToServer(); }

// Does nothing when there is no process object or no dump directory. Crash reporting is already
// initialized by then and is not undone.
void StartUploads(runtime::CrashReporterClient* client) {
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  base::FilePath dump_directory;
  if (!process_object || !client->GetCrashDumpLocation(&dump_directory)) return;
  process_object->StartCrashReportUploads(dump_directory, client);
}

}  // namespace

// Script passes these by position, so the unnamed third flag has to keep its place although
// nothing reads it.
void StartCrashReporting(const std::string& upload_url, bool upload_to_server, bool /*unused_flag*/,
                         bool second_upload_flag, bool third_upload_flag, const binding::StringMap& global_annotations,
                         const binding::StringMap& extra_parameters, bool is_script_runtime_process) {
  DCHECK_ON_MAIN_THREAD();
  base::trace_event::ScopedTraceSlice slice(runtime::RuntimeTraceCategory(), "crash_reporter::StartCrashReporting");
  if (g_started) return;
  // Set before the work and never cleared: when initialization fails below, a later start returns
  // at once instead of trying again.
  g_started = true;

  runtime::CrashReporterClient::Create();
  runtime::CrashReporterClient* client = runtime::CrashReporterClient::Get();
  // The settings and the keys below are in place before crash reporting is initialized, so they
  // are there from its first moment.
  client->SetUploadUrl(upload_url);
  client->SetUploadToServer(upload_to_server);
  client->SetSecondUploadFlag(second_upload_flag);
  client->SetThirdUploadFlag(third_upload_flag);
  client->SetGlobalAnnotations(global_annotations);

  const std::string process_type =
      is_script_runtime_process ? runtime::kScriptRuntimeCrashProcessType : runtime::GetProcessType();
  for (const auto& [key, value] : extra_parameters) runtime::SetCrashKey(key, value);
  // The main process is the one that starts reporting for the others, also when it calls itself "node".
  if (!crash::InitializeCrashReporting(/*initial_client=*/runtime::IsBrowserProcess(), process_type)) return;
  // Only the browser process uploads, and only after a successful initialization, so other
  // processes do not start uploads of their own.
  if (runtime::IsBrowserProcess()) StartUploads(client);
}

bool CrashReportingStarted() { return g_started; }

void InitializeCrashReporterModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                   v8::Local<v8::Context> context, void* /*priv*/) {
  // The extra-parameter functions are bound straight to the crash-key table, with no look at
  // `g_started` on the way.
  binding::ModuleExports(exports, context)
      .SetMethod(kStartCrashReporterExport, &StartCrashReporting)
      .SetMethod(kAddExtraParameterExport, &runtime::SetCrashKey)
      .SetMethod(kRemoveExtraParameterExport, &runtime::RemoveCrashKey)
      .SetMethod(kGetParametersExport, &runtime::GetCrashKeys)
      .SetMethod(kGetUploadedReportsExport, &GetUploadedReports)
      .SetMethod(kSetUploadToServerExport, &SetUploadToServer)
      .SetMethod(kGetUploadToServerExport, &GetUploadToServer);
}

}  // namespace api
