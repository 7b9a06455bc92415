#pragma once

// Sends the crash reports that appear in the dump directory to the client's server, each once, as it is
// finished: the report writer renames a report into place when it is complete (report_writer.h), and an
// inotify watch on the directory sees each rename. For each one the client is asked then whether uploads are
// on and where they go; an allowed URL (upload_url.h) gets one multipart POST with the report as its
// kReportFormField part, and a 2xx answer with a non-empty body (its first line is the server's id for the
// report) is an accepted upload, appended to the upload record (upload_list.h). Reports that were there
// before the watch began are left alone.
//
//   crash::ReportUploader uploader(dump_directory, crash::GetCrashReporterClient());
//   if (!uploader.Start()) ...                 // no watch: nothing is uploaded
//   ...
//   // the destructor stops the watch and waits for an upload under way (bounded by the request's timeout)
//
// The watch and the uploads run on a thread of the uploader's own. Start, and the destructor, on one thread.

#include <string>
#include <thread>

#include "engine/base/files/file_path.h"
#include "engine/base/files/scoped_fd.h"
#include "engine/base/types/expected.h"
#include "engine/crash/crash_reporter_client.h"

namespace crash {

inline constexpr char kReportFormField[] = "report";

// Why an upload has no id.
struct UploadFailure {
  std::string reason;
};

class ReportUploader {
 public:
  // `client` must outlive the uploader.
  ReportUploader(const base::FilePath& dump_directory, CrashReporterClient* client);
  ReportUploader(const ReportUploader&) = delete;
  ReportUploader& operator=(const ReportUploader&) = delete;
  ~ReportUploader();

  // Starts watching; false, logged, when the directory cannot be watched. Once.
  bool Start();

  // POSTs one report to `url` (which must be allowed; the caller checks) and answers the server's id, or why
  // there is none. Blocks.
  static base::Expected<std::string, UploadFailure> UploadReport(const base::FilePath& report, const std::string& url);

 private:
  void WatchOnThread();
  void OnReportFinished(const std::string& file_name);

  const base::FilePath dump_directory_;
  CrashReporterClient* const client_;
  base::ScopedFD inotify_fd_;
  base::ScopedFD stop_fd_;
  std::thread thread_;
};

}  // namespace crash
