/*
 * Turns the text of a report back into the maps of CrashReport and finds report files in a
 * directory. A path from ListCrashReports can go to ReadCrashReport, which loads the whole file
 * and hands it to ParseCrashReport; that walks the lines and decodes keys and values with
 * Unescape, the inverse of the writer's AppendEscaped. Parsing is all or nothing: a bad line
 * discards the entries read before it.
 */
#include "engine/crash/crash_report_reader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/base/files/file_util.h"
#include "engine/crash/report_writer.h"

namespace crash {
namespace {

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out->push_back(text[i]);
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\':
        out->push_back('\\');
        break;
      case 'n':
        out->push_back('\n');
        break;
      case 'r':
        out->push_back('\r');
        break;
      case 't':
        out->push_back('\t');
        break;
      case 'x': {
        // `i` stands on the 'x', so both digits exist if i + 2 is still an index. For \x3d they
        // are 3 and 13, and 3 << 4 | 13 is 61, the '='.
        if (i + 2 >= text.size()) return false;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out->push_back(static_cast<char>(high << 4 | low));
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

std::optional<CrashReport> ParseCrashReport(std::string_view text) {
  CrashReport report;
  std::map<std::string, std::string>* section = nullptr;
  bool saw_header = false;
  while (!text.empty()) {
    const size_t line_end = text.find('\n');
    // Every line ends with a line feed; a last line without one was cut off by a crash of the writer.
    if (line_end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, line_end);
    text.remove_prefix(line_end + 1);

    if (!saw_header) {
      if (line != kReportHeaderLine) return std::nullopt;
      saw_header = true;
      continue;
    }
    // The size test comes first because front() and back() need a non-empty line. An entry from
    // the writer cannot pass for a section, since a '[' that begins a key is escaped.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string_view name = line.substr(1, line.size() - 2);
      if (name == kCrashSection) {
        section = &report.crash;
      } else if (name == kAnnotationsSection) {
        section = &report.annotations;
      } else if (name == kCrashKeysSection) {
        section = &report.crash_keys;
      } else {
        return std::nullopt;
      }
      continue;
    }
    // The first '=' splits the entry: the writer escapes one in a key but not in a value, so
    // a\x3db=c=d gives key a=b and value c=d.
    const size_t separator = line.find('=');
    if (!section || separator == std::string_view::npos) return std::nullopt;
    std::string key;
    std::string value;
    if (!Unescape(line.substr(0, separator), &key) || !Unescape(line.substr(separator + 1), &value)) {
      return std::nullopt;
    }
    (*section)[std::move(key)] = std::move(value);
  }
  if (!saw_header) return std::nullopt;
  return report;
}

std::optional<CrashReport> ReadCrashReport(const base::FilePath& path) {
  std::string text;
  if (!base::ReadFileToString(path, &text)) return std::nullopt;
  return ParseCrashReport(text);
}

std::vector<base::FilePath> ListCrashReports(const base::FilePath& directory) {
  std::vector<base::FilePath> reports;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory.value(), error)) {
    const std::string name = entry.path().filename().string();
    // sizeof counts the terminating zero, hence the - 1. A file named by the extension alone is
    // left out.
    if (name.size() > sizeof(kReportFileExtension) - 1 && name.ends_with(kReportFileExtension) &&
        entry.is_regular_file(error)) {
      reports.push_back(directory.Append(name));
    }
  }
  // Names carry the time in seconds first, so text order is time order while the times have
  // equally many digits.
  std::sort(reports.begin(), reports.end(),
            [](const base::FilePath& a, const base::FilePath& b) { return a.value() < b.value(); });
  return reports;
}

}  // namespace crash
