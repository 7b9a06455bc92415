#include "engine/crash/report_uploader.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/time.h"
#include "engine/crash/crash_reporter_client.h"
#include "engine/crash/report_writer.h"
#include "engine/crash/upload_list.h"
#include "engine/crash/upload_url.h"

namespace crash {
namespace {

TEST(UploadUrlTest, OnlyEncryptedOrLoopbackUrlsAreAllowed) {
  const struct {
    std::string_view url;
    bool allowed;
  } cases[] = {
      {"https://crash.example.com/submit", true},
      {"HTTPS://crash.example.com:8443/", true},
      {"http://127.0.0.1:8080/upload", true},
      {"http://127.10.20.30/", true},
      {"http://localhost:9/x", true},
      {"http://[::1]:9/x", true},
      {"http://crash.example.com/submit", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://localhost.example.com/", false},
      {"http://user@10.0.0.1/", false},
      {"http://127.0.0.1@10.0.0.1/", false},
      {"http://128.0.0.1/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///tmp/report", false},
      {"", false},
      {"not a url", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUploadUrlAllowed(c.url), c.allowed) << c.url;
}

TEST(UploadListTest, RecordsAndReadsUploadsInOrder) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  EXPECT_TRUE(ReadUploadList(dir.GetPath()).empty());
  const base::Time first = base::Time::FromTimeT(1700000000);
  const base::Time second = base::Time::FromTimeT(1700000100);
  ASSERT_TRUE(AppendUploadRecord(dir.GetPath(), {"id-1", first, "crash-1.report"}));
  // An id may hold commas; a line break ends it.
  ASSERT_TRUE(AppendUploadRecord(dir.GetPath(), {"a,b\nforged-line", second, "crash-2.report"}));
  std::string text;
  ASSERT_TRUE(base::ReadFileToString(dir.GetPath().Append(kUploadRecordFileName), &text));
  ASSERT_TRUE(base::WriteFile(dir.GetPath().Append(kUploadRecordFileName), text + "garbage\n0,x,y\n12,only-two\n"));

  std::vector<UploadedReport> uploads = ReadUploadList(dir.GetPath());
  ASSERT_EQ(uploads.size(), 2u) << text;
  EXPECT_EQ(uploads[0].upload_id, "id-1");
  EXPECT_EQ(uploads[0].upload_time, first);
  EXPECT_EQ(uploads[0].report_file_name, "crash-1.report");
  EXPECT_EQ(uploads[1].upload_id, "a,b");
  EXPECT_EQ(uploads[1].upload_time, second);
}

// Answers the uploader's questions about each report in turn from a script of settings, so that what a report
// meets does not depend on when the uploader's thread reaches it.
class ScriptedUploadSettings : public CrashReporterClient {
 public:
  struct Settings {
    bool upload;
    std::string url;
  };

  void GetProductNameAndVersion(std::u16string*, std::u16string*) override {}
  bool GetCrashDumpLocation(base::FilePath*) override { return false; }
  // Asked once per report, first.
  bool GetUploadToServer() override {
    std::lock_guard<std::mutex> hold(lock_);
    current_ = next_ < script_.size() ? script_[next_++] : Settings{false, ""};
    return current_.upload;
  }
  bool IsUploadDisabled() override { return false; }
  bool GetSecondUploadFlag() override { return false; }
  bool GetThirdUploadFlag() override { return false; }
  void GetUploadUrl(std::string* out) override {
    std::lock_guard<std::mutex> hold(lock_);
    *out = current_.url;
  }
  void GetProcessAnnotations(std::map<std::string, std::string>*) override {}
  bool EnableCrashReportingForProcess(std::string_view) override { return true; }

  void Script(std::vector<Settings> script) {
    std::lock_guard<std::mutex> hold(lock_);
    script_ = std::move(script);
  }

 private:
  std::mutex lock_;
  std::vector<Settings> script_;
  size_t next_ = 0;
  Settings current_;
};

// A loopback server that keeps the report part of every POST and answers with an id per report.
class CollectingServer {
 public:
  CollectingServer() {
    server_.Post("/upload", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard<std::mutex> hold(lock_);
      received_.push_back(request.has_file("report") ? request.get_file_value("report").content : "(no part)");
      response.set_content("id-" + std::to_string(received_.size()) + "\nignored", "text/plain");
      arrived_.notify_all();
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~CollectingServer() {
    server_.stop();
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/upload"; }

  // Waits for the count-th report; every report so far.
  std::vector<std::string> WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    arrived_.wait(hold, [&] { return received_.size() >= count; });
    return received_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<std::string> received_;
};

class ReportUploaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.CreateUniqueTempDir()); }

  // Written under the partial name, then renamed into place, as the report writer does.
  void FinishReport(const std::string& name, const std::string& text) {
    const base::FilePath partial = dir_.GetPath().Append(name + kReportFileExtension + kPartialReportSuffix);
    ASSERT_TRUE(base::WriteFile(partial, text));
    ASSERT_TRUE(base::Move(partial, dir_.GetPath().Append(name + kReportFileExtension)));
  }

  base::ScopedTempDir dir_;
  ScriptedUploadSettings settings_;
  CollectingServer server_;
};

TEST_F(ReportUploaderTest, SendsEachFinishedReportOnceWhileUploadsAreOnAndAllowed) {
  // Reports finished while uploads are off, or bound for a host that would read them in the clear, stay here;
  // the report after them shows that they were passed over, not delayed.
  settings_.Script(
      {{true, server_.url()}, {false, server_.url()}, {true, "http://192.0.2.1:9/upload"}, {true, server_.url()}});
  // There before the watch: left alone.
  FinishReport("crash-old", "crash-report 1\nold\n");
  auto uploader = std::make_unique<ReportUploader>(dir_.GetPath(), &settings_);
  ASSERT_TRUE(uploader->Start());

  FinishReport("crash-1", "crash-report 1\nfirst\n");
  FinishReport("crash-2", "off\n");
  FinishReport("crash-3", "refused url\n");
  // A file that is not a finished report asks nothing.
  ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("notes.txt"), "x"));
  ASSERT_TRUE(base::Move(dir_.GetPath().Append("notes.txt"), dir_.GetPath().Append("notes.log")));
  FinishReport("crash-4", "fourth\n");
  EXPECT_EQ(server_.WaitFor(2), (std::vector<std::string>{"crash-report 1\nfirst\n", "fourth\n"}));

  // The record is written after the answer; ending the uploader waits for the upload under way.
  uploader.reset();
  std::vector<UploadedReport> uploads = ReadUploadList(dir_.GetPath());
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].upload_id, "id-1");
  EXPECT_EQ(uploads[0].report_file_name, "crash-1.report");
  EXPECT_EQ(uploads[1].upload_id, "id-2");
  EXPECT_EQ(uploads[1].report_file_name, "crash-4.report");
  EXPECT_FALSE(uploads[1].upload_time.is_null());
}

TEST_F(ReportUploaderTest, AnUploadWithoutAnAcceptingAnswerHasNoId) {
  const base::FilePath report = dir_.GetPath().Append("crash-x.report");
  ASSERT_TRUE(base::WriteFile(report, "text\n"));
  base::Expected<std::string, UploadFailure> accepted = ReportUploader::UploadReport(report, server_.url());
  ASSERT_TRUE(accepted.has_value()) << accepted.error().reason;
  EXPECT_EQ(*accepted, "id-1");
  EXPECT_FALSE(ReportUploader::UploadReport(report, server_.url() + "/missing").has_value());
  EXPECT_FALSE(ReportUploader::UploadReport(dir_.GetPath().Append("absent.report"), server_.url()).has_value());
}

}  // namespace
}  // namespace crash
