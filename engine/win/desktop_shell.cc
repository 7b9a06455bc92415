/*
 * Answers shell requests without a desktop and logs them to a file shared by the user's processes.
 * The request functions call Record before working out their answer, so refused requests are
 * logged too, and a request that cannot be logged is still answered. Record writes a JSON line,
 * which DesktopShellRequests reads back through ParseLine. One mutex guards appending, reading and
 * deleting within the process.
 */
#include "engine/win/desktop_shell.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <sstream>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/base/values/values.h"
#include "engine/win/state_folder.h"

namespace win {
namespace {

constexpr char kRecordFileName[] = "desktop-shell-requests";

// Used both to write and to read, so the two agree. A kind without a row here would be written
// with no "kind" and skipped on reading.
constexpr std::pair<ShellRequest::Kind, const char*> kKindNames[] = {
    {ShellRequest::Kind::kOpenPath, "openPath"},
    {ShellRequest::Kind::kShowItemInFolder, "showItemInFolder"},
    {ShellRequest::Kind::kOpenUrl, "openUrl"},
    {ShellRequest::Kind::kBeep, "beep"},
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// Empty when there is no state folder; nothing is then recorded or read.
base::FilePath RecordFile() {
  const base::FilePath folder = StateFolder();
  return folder.empty() ? folder : folder.Append(kRecordFileName);
}

// One line of JSON per request, appended with one write, so that the requests of every process of the user
// land whole and in order.
void Record(const ShellRequest& request) {
  base::Value::Dict line;
  for (const auto& [kind, name] : kKindNames) {
    if (kind == request.kind) line.Set("kind", name);
  }
  line.Set("target", request.target);
  line.Set("activate", request.activate);
  line.Set("workingDirectory", request.working_directory.value());
  line.Set("logUsage", request.log_usage);
  std::string text;
  if (!base::JSONWriter::Write(base::Value(std::move(line)), &text)) return;
  // JSON escapes line breaks inside strings, so this is the line's only one and getline can split
  // on it.
  text.push_back('\n');
  const base::FilePath file = RecordFile();
  std::lock_guard lock(Lock());
  if (file.empty() || !base::CreateDirectory(file.DirName())) return;
  // O_APPEND puts each write at the file's current end, which the mutex cannot arrange between
  // processes.
  const int descriptor = open(file.value().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (descriptor < 0) return;
  // A short write leaves a line the reader skips.
  [[maybe_unused]] ssize_t written = write(descriptor, text.data(), text.size());
  close(descriptor);
}

std::optional<ShellRequest> ParseLine(const std::string& text) {
  std::optional<base::Value> value = base::JSONReader::Read(text);
  if (!value || !value->is_dict()) return std::nullopt;
  const base::Value::Dict& line = value->GetDict();
  const std::string* kind = line.FindString("kind");
  const std::string* target = line.FindString("target");
  const std::string* working_directory = line.FindString("workingDirectory");
  // These three are required; the two flags below default to false when absent.
  if (!kind || !target || !working_directory) return std::nullopt;
  ShellRequest request;
  bool known = false;
  for (const auto& [value_kind, name] : kKindNames) {
    if (*kind == name) {
      request.kind = value_kind;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  request.target = *target;
  request.activate = line.FindBool("activate").value_or(false);
  request.working_directory = base::FilePath(*working_directory);
  request.log_usage = line.FindBool("logUsage").value_or(false);
  return request;
}

}  // namespace

std::string ShellOpenPath(const base::FilePath& path) {
  Record({ShellRequest::Kind::kOpenPath, path.value()});
  if (path.empty() || !base::PathExists(path)) return "Failed to open path";
  return "";
}

bool ShellShowItemInFolder(const base::FilePath& path) {
  Record({ShellRequest::Kind::kShowItemInFolder, path.value()});
  return !path.empty() && base::PathExists(path);
}

std::string ShellOpenUrl(const std::string& url, bool activate, const base::FilePath& working_directory,
                         bool log_usage) {
  Record({ShellRequest::Kind::kOpenUrl, url, activate, working_directory, log_usage});
  if (url.empty()) return "Invalid URL";
  return "";
}

void MessageBeep() { Record({ShellRequest::Kind::kBeep, ""}); }

std::vector<ShellRequest> DesktopShellRequests() {
  std::vector<ShellRequest> requests;
  std::string contents;
  {
    // Held only while the file is read; parsing works on the private copy.
    std::lock_guard lock(Lock());
    const base::FilePath file = RecordFile();
    if (file.empty() || !base::ReadFileToString(file, &contents)) return requests;
  }
  std::istringstream lines(contents);
  for (std::string line; std::getline(lines, line);) {
    // A line that does not parse is passed over, so one damaged line does not hide the rest.
    if (std::optional<ShellRequest> request = ParseLine(line)) requests.push_back(std::move(*request));
  }
  return requests;
}

void ClearDesktopShellRequests() {
  std::lock_guard lock(Lock());
  const base::FilePath file = RecordFile();
  // The next Record creates the file again through O_CREAT.
  if (!file.empty()) base::DeleteFile(file);
}

}  // namespace win
