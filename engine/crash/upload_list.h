#pragma once

// The record of the reports that left this machine: "<dump directory>/uploads.log", one line per upload the
// server accepted, appended in upload order:
//
//   <seconds since the Unix epoch>,<report file name>,<the server's id for it>
//
// The id is the rest of the line (it may hold commas). Lines that do not read are skipped.

#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/time.h"

namespace crash {

inline constexpr char kUploadRecordFileName[] = "uploads.log";

struct UploadedReport {
  std::string upload_id;
  base::Time upload_time;
  std::string report_file_name;
};

// Appends one line; false when the record could not be written. An id is cut at its first line break.
bool AppendUploadRecord(const base::FilePath& dump_directory, const UploadedReport& report);
// The uploads in the order they were made; none when there is no record.
std::vector<UploadedReport> ReadUploadList(const base::FilePath& dump_directory);

}  // namespace crash
