/*
 * Answers the crash component from one client per process. Create registers that client and may
 * redirect the dump directory, which lives in the path service and not in the client. The upload
 * address and the global annotations are copied in and out under one lock, so the uploader thread
 * cannot read them half changed.
 */
#include "src/runtime/crash_reporter_client.h"

#include <algorithm>
#include <array>

#include "engine/base/files/file_path.h"
#include "engine/base/files/path_service.h"
#include "engine/base/process/environment.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/scoped_blocking_call.h"
#include "engine/crash/crash_reporting.h"
#include "product_version.h"
#include "src/runtime/process_type_switch.h"

namespace runtime {
namespace {

// The process types whose crashes are reported besides the main process's: the engine's children and the
// plain script runtime.
constexpr std::array<std::string_view, 6> kReportingProcessTypes = {
    kRendererProcessType,    kUtilityProcessType, kGpuProcessType,
    kPpapiPluginProcessType, kZygoteProcessType,  kScriptRuntimeCrashProcessType,
};

}  // namespace

void CrashReporterClient::Create() {
  crash::SetCrashReporterClient(Get());

  std::string directory;
  // With the variable unset or empty, the path key keeps the directory it already had.
  if (base::Environment::Create()->GetVar(kCrashDumpDirectoryVariable, &directory) && !directory.empty()) {
    // Overriding resolves a relative directory against the working directory, which reads the disk.
    base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
    base::PathService::Override(kCrashDumpsPathKey, base::FilePath(directory));
  }
}

CrashReporterClient* CrashReporterClient::Get() {
  // Built once even when several threads ask first, and not destroyed at exit, so the component's
  // pointer to it stays good.
  static base::NoDestructor<CrashReporterClient> client;
  return client.get();
}

void CrashReporterClient::GetProductNameAndVersion(std::u16string* product_name, std::u16string* version) {
  *product_name = base::UTF8ToUTF16(product::kName);
  *version = base::UTF8ToUTF16(product::kVersion);
}

bool CrashReporterClient::GetCrashDumpLocation(base::FilePath* location) {
  // Resolved into a local first, so a failed lookup cannot disturb the caller's path.
  base::FilePath path;
  if (!base::PathService::Get(kCrashDumpsPathKey, &path)) return false;
  *location = path;
  return true;
}

void CrashReporterClient::SetUploadUrl(const std::string& url) {
  std::lock_guard<std::mutex> hold(lock_);
  upload_url_ = url;
}

void CrashReporterClient::GetUploadUrl(std::string* url) {
  std::lock_guard<std::mutex> hold(lock_);
  *url = upload_url_;
}

void CrashReporterClient::SetGlobalAnnotations(const std::map<std::string, std::string>& annotations) {
  std::lock_guard<std::mutex> hold(lock_);
  global_annotations_ = annotations;
}

void CrashReporterClient::GetProcessAnnotations(std::map<std::string, std::string>* annotations) {
  {
    // The lock covers only the copy, since the product texts added below are constants. The
    // assignment also drops whatever the caller's map held before.
    std::lock_guard<std::mutex> hold(lock_);
    *annotations = global_annotations_;
  }
  (*annotations)[crash::kProductNameAnnotation] = product::kName;
  (*annotations)[crash::kVersionAnnotation] = product::kVersion;
}

bool CrashReporterClient::EnableCrashReportingForProcess(std::string_view process_type) {
  // Compares whole names: "node" is reported, while a type outside the list, such as "node2", is
  // not.
  return std::find(kReportingProcessTypes.begin(), kReportingProcessTypes.end(), process_type) !=
         kReportingProcessTypes.end();
}

}  // namespace runtime
