/*
 * Appends accepted uploads to a comma-separated text log and parses that log back into structs.
 * The writer puts time, file name and id in that order, and the reader splits at the first two
 * commas. Nothing is cached between calls: both functions build the path from the dump directory
 * and go to the file each time.
 */
#include "engine/crash/upload_list.h"

#include <fcntl.h>
#include <unistd.h>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_fd.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_split.h"

namespace crash {

bool AppendUploadRecord(const base::FilePath& dump_directory, const UploadedReport& report) {
  // With no line break in the id, find_first_of gives npos and substr keeps the whole id;
  // "ab\r\ncd" is stored as "ab".
  std::string line = base::NumberToString(static_cast<long long>(report.upload_time.ToTimeT())) + "," +
                     report.report_file_name + "," +
                     report.upload_id.substr(0, report.upload_id.find_first_of("\r\n")) + "\n";
  const std::string record = dump_directory.Append(kUploadRecordFileName).value();
  // O_APPEND puts the write at the current end of the file, and O_CREAT makes the log on the first
  // upload, readable by its owner alone.
  base::ScopedFD fd(
      base::RetryOnInterrupt([&] { return open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600); }));
  if (!fd.is_valid()) return false;
  // One write of the whole line, so that lines of two writers never mix.
  return base::RetryOnInterrupt([&] { return write(fd.get(), line.data(), line.size()); }) ==
         static_cast<ssize_t>(line.size());
}

std::vector<UploadedReport> ReadUploadList(const base::FilePath& dump_directory) {
  std::vector<UploadedReport> uploads;
  std::string text;
  if (!base::ReadFileToString(dump_directory.Append(kUploadRecordFileName), &text)) return uploads;
  for (const std::string& line : base::SplitString(text, "\n", base::KEEP_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    const size_t first = line.find(',');
    const size_t second = first == std::string::npos ? std::string::npos : line.find(',', first + 1);
    // An empty id is refused too: "5,a," is skipped, "5,a,b" is read.
    if (second == std::string::npos || second + 1 == line.size()) continue;
    int64_t seconds = 0;
    if (!base::StringToInt64(line.substr(0, first), &seconds) || seconds <= 0) continue;
    // For "1700,a.report,x,y" first is 4 and second is 13, so the name is the 8 characters from 5
    // and the id is "x,y".
    uploads.push_back(UploadedReport{line.substr(second + 1), base::Time::FromTimeT(static_cast<time_t>(seconds)),
                                     line.substr(first + 1, second - first - 1)});
  }
  return uploads;
}

}  // namespace crash
