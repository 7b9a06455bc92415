/*
 * Checks the text format of crash reports from both ends: what the writer puts out must parse back
 * to the same keys and values, and malformed texts must be refused. WriteToText passes signal
 * details and a prepared annotations section through WriteCrashReport into a real file and returns
 * its text for ParseCrashReport. Crash keys are not passed in; the writer finds them in the
 * process's StringAnnotation objects. The last test covers which directory entries count as
 * reports.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/crash/annotation.h"
#include "engine/crash/crash_report_reader.h"
#include "engine/crash/report_writer.h"

namespace crash {
namespace {

using namespace std::string_literals;

// The section must already consist of finished lines, as AppendReportEntry makes them. The file
// goes away with the temporary directory on return, so only the text is left. Failures are noted
// with EXPECT, which lets the function go on and return what it has.
std::string WriteToText(const CrashSignalInfo& info, std::string_view annotations_section) {
  base::ScopedTempDir dir;
  EXPECT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath path = dir.GetPath().Append("report");
  const int fd = open(path.value().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_TRUE(WriteCrashReport(fd, info, annotations_section));
  close(fd);
  std::string text;
  EXPECT_TRUE(base::ReadFileToString(path, &text));
  return text;
}

// Keys and values that would break a naive line format, each read back unchanged.
TEST(ReportFormatTest, EntriesSurviveTheRoundTripWhateverTheyHold) {
  // The "a=b" row shows why keys need escaping too: written raw, a=b=c=d=e would not tell where
  // the key ends. The "controls" value is built as a std::string because a C string would stop at
  // the nul.
  const struct {
    std::string key;
    std::string value;
  } kEntries[] = {
      {"plain", "value"},
      {"empty", ""},
      {"a=b", "c=d=e"},
      {"[section]", "[not a section]"},
      {"line\nbreak", "two\nlines\r\n"},
      {"back\\slash", "\\n is not a line feed"},
      {"tab\tkey", "\t"},
      {"controls", "\x01\x1f\x7f"s + '\0' + "after nul"},
      {"utf-8 \xc3\xa9", "\xe2\x82\xac 5"},
  };
  std::string section;
  for (const auto& entry : kEntries) AppendReportEntry(&section, entry.key, entry.value);
  // Each entry is exactly one line.
  EXPECT_EQ(std::count(section.begin(), section.end(), '\n'), static_cast<long>(std::size(kEntries)));

  CrashSignalInfo info;
  info.signal_number = SIGSEGV;
  info.signal_code = 1;
  // The one field expected back in hexadecimal, as "0xdeadbeef"; the other numbers come back in
  // decimal.
  info.fault_address = 0xdeadbeef;
  info.process_id = 4321;
  info.thread_id = 4322;
  info.time = 1700000000;
  const std::string text = WriteToText(info, section);
  ASSERT_TRUE(text.starts_with("crash-report 1\n[crash]\n")) << text;

  const std::optional<CrashReport> report = ParseCrashReport(text);
  ASSERT_TRUE(report) << text;
  for (const auto& entry : kEntries) {
    SCOPED_TRACE(entry.key);
    ASSERT_TRUE(report->annotations.contains(entry.key));
    EXPECT_EQ(report->annotations.at(entry.key), entry.value);
  }
  // Together with the loop, this rules out extra entries, such as a value split into two.
  EXPECT_EQ(report->annotations.size(), std::size(kEntries));
  EXPECT_EQ(report->crash.at("signal"), "SIGSEGV");
  EXPECT_EQ(report->crash.at("signal-number"), std::to_string(SIGSEGV));
  EXPECT_EQ(report->crash.at("signal-code"), "1");
  EXPECT_EQ(report->crash.at("fault-address"), "0xdeadbeef");
  EXPECT_EQ(report->crash.at("pid"), "4321");
  EXPECT_EQ(report->crash.at("thread"), "4322");
  EXPECT_EQ(report->crash.at("time"), "1700000000");
}

// The annotations stay for the rest of the process and can show up in the reports of other tests,
// so they have names of their own and are looked up one by one instead of comparing the whole map.
TEST(ReportFormatTest, CrashKeysAreEverySetAnnotationWithItsWholeValue) {
  // Larger than the writer's buffer, so the value goes out in several writes.
  static base::NoDestructor<StringAnnotation<20000>> big("report-format-test-big");
  static base::NoDestructor<StringAnnotation<8>> cleared("report-format-test-cleared");
  // As long as the annotation's full capacity, so a value cut short by even one character fails
  // the comparison.
  std::string value(20000, 'x');
  value[0] = '\n';
  value[9999] = '=';
  big->Set(value);
  cleared->Set("gone");
  cleared->Clear();

  const std::optional<CrashReport> report = ParseCrashReport(WriteToText(CrashSignalInfo{}, ""));
  ASSERT_TRUE(report);
  EXPECT_EQ(report->crash_keys.at("report-format-test-big"), value);
  EXPECT_FALSE(report->crash_keys.contains("report-format-test-cleared"));
  // A signal without a name of its own is reported by number only.
  EXPECT_FALSE(report->crash.contains("signal"));
  EXPECT_EQ(report->crash.at("signal-number"), "0");
}

TEST(ReportFormatTest, ParserRefusesWhatTheWriterNeverWrites) {
  // Each text has a single defect, from a wrong version to a last line without its line feed, as a
  // report cut off in mid-write would have. In the "\x4" row the escape has one hex digit where
  // two are needed.
  const char* kTexts[] = {
      "",
      "crash-report 2\n[crash]\n",
      "crash-report 1\n[elsewhere]\nkey=value\n",
      "crash-report 1\nkey=value\n",              // entry before any section
      "crash-report 1\n[crash]\nno separator\n",  //
      "crash-report 1\n[crash]\nkey=bad \\q escape\n",
      "crash-report 1\n[crash]\nkey=cut \\x4\n",
      "crash-report 1\n[crash]\nkey=not hex \\xzz\n",
      "crash-report 1\n[crash]\nkey=trailing \\\n",
      "crash-report 1\n[crash]\nkey=cut off without a line feed",
  };
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseCrashReport(text));
  }
  // The counterpart of the refusals: sections without entries are valid.
  EXPECT_TRUE(ParseCrashReport("crash-report 1\n[crash]\n[annotations]\n[crash-keys]\n"));
}

TEST(ReportFormatTest, ListingSkipsHalfWrittenReportsAndOtherFiles) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  // Made out of order, to show that the listing sorts by name. ".report" has the extension but
  // nothing before it, and the directory made below has a fitting name but is no file; both are
  // passed over.
  for (const char* name :
       {"crash-2-1-1.report", "crash-1-1-1.report", "crash-3-1-1.report.partial", "notes.txt", ".report"}) {
    ASSERT_TRUE(base::WriteFile(dir.GetPath().Append(name), "x"));
  }
  ASSERT_TRUE(base::CreateDirectory(dir.GetPath().Append("crash-4-1-1.report")));
  const std::vector<base::FilePath> reports = ListCrashReports(dir.GetPath());
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].BaseName().value(), "crash-1-1-1.report");
  EXPECT_EQ(reports[1].BaseName().value(), "crash-2-1-1.report");
  EXPECT_TRUE(ListCrashReports(dir.GetPath().Append("missing")).empty());
}

}  // namespace
}  // namespace crash
