#pragma once

// What the crash-reporting component asks of the program that embeds it. The embedder registers one client
// per process before it starts crash reporting (InitializeCrashReporting), and the client lives until the
// process ends.
//
// Reports are written on this machine; the upload settings tell the uploader (report_uploader.h), which asks
// for them from its own thread, whether and where reports go.

#include <map>
#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"

namespace crash {

class CrashReporterClient {
 public:
  CrashReporterClient(const CrashReporterClient&) = delete;
  CrashReporterClient& operator=(const CrashReporterClient&) = delete;

  // The product as reports name it.
  virtual void GetProductNameAndVersion(std::u16string* product_name, std::u16string* version) = 0;
  // The directory that reports go to; false, with `location` untouched, when there is none.
  virtual bool GetCrashDumpLocation(base::FilePath* location) = 0;

  // Upload settings: whether reports may go to the server (and the negation, for callers that ask the other
  // way round), two further upload flags, and the server's address.
  virtual bool GetUploadToServer() = 0;
  virtual bool IsUploadDisabled() = 0;
  virtual bool GetSecondUploadFlag() = 0;
  virtual bool GetThirdUploadFlag() = 0;
  virtual void GetUploadUrl(std::string* url) = 0;

  // Name/value pairs that every report of this process carries.
  virtual void GetProcessAnnotations(std::map<std::string, std::string>* annotations) = 0;

  // Whether a child process of `process_type` reports its crashes. The first process (the one that starts
  // crash reporting for the others) always does.
  virtual bool EnableCrashReportingForProcess(std::string_view process_type) = 0;

 protected:
  CrashReporterClient() = default;
  virtual ~CrashReporterClient() = default;
};

// The process's client; null until one is set. The component does not own it.
void SetCrashReporterClient(CrashReporterClient* client);
CrashReporterClient* GetCrashReporterClient();

}  // namespace crash
