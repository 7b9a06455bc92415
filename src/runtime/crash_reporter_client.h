#pragma once

// The runtime's answers to the crash-reporting component (engine/crash): product name and version, where
// reports go, the upload settings the crash-reporter module chose, and the annotations of every report.
// One client per process, created empty on first use and kept until the process ends.
//
// The upload settings are read by the component's uploader thread while the main thread may change them;
// every member may be called from any thread.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/base/memory/no_destructor.h"
#include "engine/crash/crash_reporter_client.h"
#include "src/runtime/path_keys.h"

namespace runtime {

// A non-empty value moves the crash-dump directory there.
inline constexpr char kCrashDumpDirectoryVariable[] = "KESTRANE_CRASHDUMP_DIR";
// The path key of the crash-dump directory.
inline constexpr int kCrashDumpsPathKey = DIR_CRASH_DUMPS;
// The crash reporter's process type of a plain script-runtime process.
inline constexpr char kScriptRuntimeCrashProcessType[] = "node";

class CrashReporterClient : public crash::CrashReporterClient {
 public:
  // Registers the process's client with the crash-reporting component and applies
  // kCrashDumpDirectoryVariable to kCrashDumpsPathKey. May be called again: it registers the same client.
  static void Create();
  // The process's client, created empty when needed (not registered by that).
  static CrashReporterClient* Get();

  // Set by the crash-reporter module before it starts crash reporting (the upload flag also later).
  void SetUploadUrl(const std::string& url);
  void SetUploadToServer(bool upload_to_server) { upload_to_server_ = upload_to_server; }
  void SetSecondUploadFlag(bool value) { second_upload_flag_ = value; }
  void SetThirdUploadFlag(bool value) { third_upload_flag_ = value; }
  // Replaces every global annotation.
  void SetGlobalAnnotations(const std::map<std::string, std::string>& annotations);

  // crash::CrashReporterClient:
  void GetProductNameAndVersion(std::u16string* product_name, std::u16string* version) override;
  // The crash-dump path key; `location` is left alone when it does not resolve.
  bool GetCrashDumpLocation(base::FilePath* location) override;
  bool GetUploadToServer() override { return upload_to_server_; }
  bool IsUploadDisabled() override { return !upload_to_server_; }
  bool GetSecondUploadFlag() override { return second_upload_flag_; }
  bool GetThirdUploadFlag() override { return third_upload_flag_; }
  void GetUploadUrl(std::string* url) override;
  // The global annotations, then "prod" and "ver", which win over global ones of the same name.
  void GetProcessAnnotations(std::map<std::string, std::string>* annotations) override;
  // Renderers, utility processes, the engine's GPU, plugin and zygote processes, and the plain script
  // runtime ("node").
  bool EnableCrashReportingForProcess(std::string_view process_type) override;

 private:
  friend class base::NoDestructor<CrashReporterClient>;

  CrashReporterClient() = default;
  ~CrashReporterClient() override = default;

  std::atomic<bool> upload_to_server_{false};
  std::atomic<bool> second_upload_flag_{false};
  std::atomic<bool> third_upload_flag_{false};
  std::mutex lock_;
  std::string upload_url_;
  std::map<std::string, std::string> global_annotations_;
};

}  // namespace runtime
