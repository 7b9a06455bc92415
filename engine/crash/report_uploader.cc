/*
 * Watches the dump directory from a thread of its own and posts finished reports to a server.
 * Start sets up the inotify watch and the stop event, then launches WatchOnThread, which sleeps in
 * poll and passes matching file names to OnReportFinished. That asks the client for the settings,
 * calls UploadReport and records the id it returns. A failed upload is logged and not queued
 * again. The destructor signals the stop event and joins the thread, which uses the members until
 * then.
 */
#include "engine/crash/report_uploader.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <mutex>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/logging.h"
#include "engine/base/time.h"
#include "engine/crash/report_writer.h"
#include "engine/crash/upload_list.h"
#include "engine/crash/upload_url.h"

namespace crash {

namespace {

// A server that does not answer must not keep the uploader (and the process's exit) waiting for long.
constexpr long kConnectTimeoutSeconds = 10;
// Covers the whole transfer, connecting included. Both limits are long because curl_easy_setopt
// takes these options as variadic arguments and reads them as long.
constexpr long kRequestTimeoutSeconds = 30;

// UploadReport is static and may run without Start, so both call this; call_once makes a second
// caller wait until libcurl is ready.
void InitializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { CHECK_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK) << "libcurl did not start"; });
}

// The write callback: libcurl may deliver the body in several pieces, without a terminating zero,
// and aborts the transfer if the result differs from the number of bytes it passed.
size_t AppendToString(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

}  // namespace

ReportUploader::ReportUploader(const base::FilePath& dump_directory, CrashReporterClient* client)
    : dump_directory_(dump_directory), client_(client) {}

ReportUploader::~ReportUploader() {
  // No thread exists if Start was not called or failed.
  if (!thread_.joinable()) return;
  const uint64_t one = 1;
  CHECK_EQ(base::RetryOnInterrupt([&] { return write(stop_fd_.get(), &one, sizeof(one)); }),
           static_cast<ssize_t>(sizeof(one)))
      << "the uploader thread could not be told to stop";
  thread_.join();
}

bool ReportUploader::Start() {
  CHECK(!thread_.joinable()) << "the uploader has started already";
  inotify_fd_ = base::ScopedFD(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  stop_fd_ = base::ScopedFD(eventfd(0, EFD_CLOEXEC));
  // A rename into place raises IN_MOVED_TO, while creating and filling the partial file does not.
  // The kernel queues events from here on, so a report finished before the thread first polls is
  // still seen.
  if (!inotify_fd_.is_valid() || !stop_fd_.is_valid() ||
      inotify_add_watch(inotify_fd_.get(), dump_directory_.value().c_str(), IN_MOVED_TO) < 0) {
    PLOG(WARNING) << "Crash reports will not be uploaded: cannot watch " << dump_directory_.value();
    return false;
  }
  InitializeCurlOnce();
  thread_ = std::thread(&ReportUploader::WatchOnThread, this);
  return true;
}

void ReportUploader::WatchOnThread() {
  // One read can return several events, each a header followed by `len` bytes of name; the
  // alignment is for the cast below.
  alignas(inotify_event) std::array<char, 4096> buffer;
  for (;;) {
    std::array<pollfd, 2> fds = {pollfd{inotify_fd_.get(), POLLIN, 0}, pollfd{stop_fd_.get(), POLLIN, 0}};
    if (base::RetryOnInterrupt([&] { return poll(fds.data(), fds.size(), -1); }) < 0) return;
    // Stop is tested before reading, so renames still queued in the kernel are left when both
    // descriptors are ready.
    if (fds[1].revents) return;
    const ssize_t length =
        base::RetryOnInterrupt([&] { return read(inotify_fd_.get(), buffer.data(), buffer.size()); });
    if (length <= 0) continue;
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
      offset += sizeof(inotify_event) + event->len;
      // Events about the watched directory itself carry no name. `len` includes zero padding, so
      // the name is taken up to its first zero.
      if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
      const std::string name(event->name);
      if (name.ends_with(kReportFileExtension)) OnReportFinished(name);
    }
  }
}

void ReportUploader::OnReportFinished(const std::string& file_name) {
  // Asked for each report, so a changed setting applies from the next one.
  if (!client_->GetUploadToServer()) return;
  std::string url;
  client_->GetUploadUrl(&url);
  if (!IsUploadUrlAllowed(url)) {
    LOG(WARNING) << "Crash report " << file_name
                 << " not uploaded: the upload URL must be https, or http to a loopback address";
    return;
  }
  base::Expected<std::string, UploadFailure> id = UploadReport(dump_directory_.Append(file_name), url);
  if (!id.has_value()) {
    LOG(WARNING) << "Crash report " << file_name << " not uploaded: " << id.error().reason;
    return;
  }
  if (!AppendUploadRecord(dump_directory_, UploadedReport{*id, base::Time::Now(), file_name})) {
    PLOG(WARNING) << "Crash report " << file_name << " was uploaded as " << *id << " but cannot be recorded";
  }
}

// static
base::Expected<std::string, UploadFailure> ReportUploader::UploadReport(const base::FilePath& report,
                                                                        const std::string& url) {
  InitializeCurlOnce();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return base::Unexpected(UploadFailure{std::string("no HTTP client")});
  std::unique_ptr<curl_mime, MimeDeleter> form(curl_mime_init(curl.get()));
  curl_mimepart* part = curl_mime_addpart(form.get());
  curl_mime_name(part, kReportFormField);
  // This stores the path and the contents are read during the transfer, so the file must stay in
  // place until curl_easy_perform returns.
  if (curl_mime_filedata(part, report.value().c_str()) != CURLE_OK) {
    return base::Unexpected(UploadFailure{std::string("cannot read the report")});
  }
  curl_mime_type(part, "text/plain");

  std::string body;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect could lead to an address that the caller's URL check has not seen. A 3xx answer
  // therefore ends as a failure below.
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which is unsuitable in a process with
  // several threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kRequestTimeoutSeconds);
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &AppendToString);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  const CURLcode result = curl_easy_perform(curl.get());
  if (result != CURLE_OK) return base::Unexpected(UploadFailure{std::string(curl_easy_strerror(result))});
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // An HTTP error status still counts as CURLE_OK, so it needs its own test.
  if (status < 200 || status > 299)
    return base::Unexpected(UploadFailure{"the server answered " + std::to_string(status)});
  // Without a line break find_first_of gives npos and the whole body is the id; "abc\r\nok" gives
  // "abc".
  std::string id = body.substr(0, body.find_first_of("\r\n"));
  if (id.empty()) return base::Unexpected(UploadFailure{std::string("the server gave no id")});
  return id;
}

}  // namespace crash
