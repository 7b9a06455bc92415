#include "engine/crash/crash_reporting.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/crash/crash_reporter_client.h"
#include "engine/crash/report_writer.h"

namespace crash {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Room left in a path buffer for the report's file name after the directory.
constexpr size_t kReportNameRoom = 96;

// Everything the signal handler reads, prepared at start. Never freed or changed once published: a crash on
// another thread may be reading it while a later start replaces it.
struct ReportSettings {
  std::string dump_directory;
  std::string annotations_section;
  // The settings this replaced, kept reachable so that they are not taken for a leak.
  const ReportSettings* replaced = nullptr;
};

constinit std::atomic<const ReportSettings*> g_settings{nullptr};
constinit std::atomic<bool> g_crash_in_progress{false};
constinit std::atomic<bool> g_handlers_installed{false};

pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// A path built in a fixed buffer, for the signal handler.
class PathBuffer {
 public:
  void Append(std::string_view text) {
    const size_t room = sizeof(text_) - 1 - size_;
    const size_t count = text.size() < room ? text.size() : room;
    for (size_t i = 0; i < count; ++i) text_[size_++] = text[i];
    text_[size_] = '\0';
  }
  void AppendNumber(uint64_t value) {
    char digits[24];
    char* begin = digits + sizeof(digits);
    do {
      *--begin = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
    Append(std::string_view(begin, static_cast<size_t>(digits + sizeof(digits) - begin)));
  }
  const char* c_str() const { return text_; }

 private:
  char text_[PATH_MAX + 1] = {};
  size_t size_ = 0;
};

void WriteReportFile(const ReportSettings& settings, const CrashSignalInfo& info) {
  PathBuffer final_path;
  final_path.Append(settings.dump_directory);
  final_path.Append("/crash-");
  final_path.AppendNumber(static_cast<uint64_t>(info.time));
  final_path.Append("-");
  final_path.AppendNumber(static_cast<uint64_t>(info.process_id));
  final_path.Append("-");
  final_path.AppendNumber(static_cast<uint64_t>(info.thread_id));
  final_path.Append(kReportFileExtension);
  PathBuffer partial_path = final_path;
  partial_path.Append(kPartialReportSuffix);

  const int fd = open(partial_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  bool complete = WriteCrashReport(fd, info, settings.annotations_section);
  complete = close(fd) == 0 && complete;
  if (complete) {
    rename(partial_path.c_str(), final_path.c_str());
  } else {
    unlink(partial_path.c_str());
  }
}

// Async-signal-safe from here to the end of the handler.
void HandleCrashSignal(int signal_number, siginfo_t* signal_info, void* /*context*/) {
  if (g_crash_in_progress.exchange(true)) {
    // Another thread is reporting its crash (the crash signals are blocked while the handler runs, so this
    // is never the same thread); the process ends when that report is written.
    for (;;) pause();
  }
  if (const ReportSettings* settings = g_settings.load(std::memory_order_acquire)) {
    CrashSignalInfo info;
    info.signal_number = signal_number;
    info.signal_code = signal_info ? signal_info->si_code : 0;
    info.fault_address = signal_info ? reinterpret_cast<uintptr_t>(signal_info->si_addr) : 0;
    info.process_id = getpid();
    info.thread_id = CurrentThreadId();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    info.time = now.tv_sec;
    WriteReportFile(*settings, info);
  }

  // Die of the same signal with its default action. The signal stays blocked until the handler returns, so
  // the one sent here is delivered then: a fault does not get to run its instruction again, and a signal
  // that came from kill() or abort() ends the process as well.
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  syscall(SYS_tgkill, getpid(), CurrentThreadId(), signal_number);
}

void EnsureAlternateSignalStack() {
  stack_t current = {};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  const size_t size = std::max<size_t>(SIGSTKSZ, 64 * 1024);
  // Kept for the life of the thread, which for the starting thread is the life of the process.
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    PLOG(WARNING) << "no alternate signal stack: a stack overflow will not be reported";
    return;
  }
  stack_t stack = {};
  stack.ss_sp = memory;
  stack.ss_size = size;
  if (sigaltstack(&stack, nullptr) != 0) PLOG(WARNING) << "sigaltstack";
}

void InstallSignalHandlers() {
  if (g_handlers_installed.exchange(true)) return;
  EnsureAlternateSignalStack();
  struct sigaction action = {};
  action.sa_sigaction = HandleCrashSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kCrashSignals) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : kCrashSignals) CHECK_EQ(sigaction(signal_number, &action, nullptr), 0);
}

std::string BuildAnnotationsSection(CrashReporterClient& client, std::string_view process_type) {
  std::u16string product_name;
  std::u16string version;
  client.GetProductNameAndVersion(&product_name, &version);
  std::map<std::string, std::string> annotations = {
      {kProductNameAnnotation, base::UTF16ToUTF8(product_name)},
      {kVersionAnnotation, base::UTF16ToUTF8(version)},
  };
  std::map<std::string, std::string> client_annotations;
  client.GetProcessAnnotations(&client_annotations);
  for (auto& [key, value] : client_annotations) annotations[key] = std::move(value);
  annotations[kProcessTypeAnnotation] = process_type.empty() ? kMainProcessType : std::string(process_type);

  std::string section;
  for (const auto& [key, value] : annotations) AppendReportEntry(&section, key, value);
  return section;
}

}  // namespace

bool InitializeCrashReporting(bool initial_client, std::string_view process_type) {
  CrashReporterClient* client = GetCrashReporterClient();
  CHECK(client) << "crash reporting started before a crash-reporter client was set";
  if (!initial_client && !client->EnableCrashReportingForProcess(process_type)) return false;

  base::FilePath directory;
  // No directory is a choice of the embedder (nothing set one up), not a failure: say nothing.
  if (!client->GetCrashDumpLocation(&directory) || directory.empty()) return false;
  if (!base::CreateDirectory(directory)) {
    PLOG(WARNING) << "cannot create the crash-dump directory " << directory.value();
    return false;
  }
  // A report that cannot be written is lost when the crash comes: say so now, while someone may read it.
  if (access(directory.value().c_str(), W_OK | X_OK) != 0) {
    PLOG(WARNING) << "cannot write into the crash-dump directory " << directory.value()
                  << ": crashes of this process are not reported";
    return false;
  }
  // The handler opens reports by path, possibly after the working directory has changed.
  directory = base::MakeAbsoluteFilePath(directory);
  if (directory.empty() || directory.value().size() > PATH_MAX - kReportNameRoom) {
    LOG(WARNING) << "unusable crash-dump directory: crashes of this process are not reported";
    return false;
  }

  auto* settings = new ReportSettings{directory.value(), BuildAnnotationsSection(*client, process_type),
                                      g_settings.load(std::memory_order_acquire)};
  g_settings.store(settings, std::memory_order_release);
  InstallSignalHandlers();
  return true;
}

bool WriteReportWithoutCrashing() {
  const ReportSettings* settings = g_settings.load(std::memory_order_acquire);
  if (!settings) return false;
  CrashSignalInfo info;
  info.process_id = getpid();
  info.thread_id = CurrentThreadId();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  info.time = now.tv_sec;
  WriteReportFile(*settings, info);
  return true;
}

}  // namespace crash
