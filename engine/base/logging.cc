/*
 * Builds each log line and delivers it when the message object dies. A message gathers text in its
 * own stream; its destructor offers that text to the installed handler and, unless the handler
 * swallows it, adds the prefix and writes the line to the chosen destinations. The settings and
 * the file handle share one mutex, while the level threshold and the handler are atomics read
 * without it. The threshold is applied by ShouldCreateLogMessage, not by the message classes.
 */
#include "engine/base/logging.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace logging {
namespace {

const char* const kSeverityNames[] = {"INFO", "WARNING", "ERROR", "FATAL"};

struct LogState {
  std::mutex mutex;
  uint32_t destinations = LOG_DEFAULT;
  FILE* file = nullptr;
  bool process_id = false;
  bool thread_id = false;
  bool timestamp = true;
  bool tickcount = false;
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: messages may be logged during exit
  return *state;
}

std::atomic<LogSeverity> g_min_level{LOGGING_INFO};
std::atomic<LogMessageHandler> g_handler{nullptr};

// Every negative severity shares one name, and values above LOGGING_FATAL are kept from indexing
// past the table.
const char* SeverityName(LogSeverity severity) {
  if (severity < 0) return "VERBOSE";
  return severity <= LOGGING_FATAL ? kSeverityNames[severity] : "UNKNOWN";
}

// The caller must hold `state.mutex`, since the item flags are read here.
std::string Prefix(LogSeverity severity, const char* file, int line, const LogState& state) {
  std::ostringstream out;
  out << '[';
  if (state.process_id) out << getpid() << ':';
  if (state.thread_id) out << static_cast<long>(syscall(SYS_gettid)) << ':';
  if (state.timestamp) {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    // tm_mon counts from 0, hence the + 1: 5 March, 14:07:09 and 1234 microseconds gives
    // "0305/140709.001234:".
    std::snprintf(text, sizeof text, "%02d%02d/%02d%02d%02d.%06ld:", local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<long>(micros));
    out << text;
  }
  if (state.tickcount) {
    out << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count()
        << ':';
  }
  const char* base = std::strrchr(file, '/');
  out << SeverityName(severity) << ':' << (base ? base + 1 : file) << '(' << line << ")] ";
  return out.str();
}

}  // namespace

bool InitLogging(const LoggingSettings& settings) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // Closing the previous file first lets a repeated call switch files without leaking the handle.
  if (state.file) {
    std::fclose(state.file);
    state.file = nullptr;
  }
  state.destinations = settings.logging_dest;
  if (!(settings.logging_dest & LOG_TO_FILE)) return true;
  const char* mode = settings.delete_old == DELETE_OLD_LOG_FILE ? "w" : "a";
  state.file = std::fopen(settings.log_file_path.c_str(), mode);
  if (!state.file) {
    state.destinations = (state.destinations & ~LOG_TO_FILE) | LOG_TO_STDERR;
    return false;
  }
  return true;
}

// Capped at LOGGING_FATAL, so no threshold can suppress fatal messages.
void SetMinLogLevel(LogSeverity level) { g_min_level = level < LOGGING_FATAL ? level : LOGGING_FATAL; }
LogSeverity GetMinLogLevel() { return g_min_level; }
bool ShouldCreateLogMessage(LogSeverity severity) { return severity >= g_min_level || severity >= LOGGING_FATAL; }

void SetLogItems(bool enable_process_id, bool enable_thread_id, bool enable_timestamp, bool enable_tickcount) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.process_id = enable_process_id;
  state.thread_id = enable_thread_id;
  state.timestamp = enable_timestamp;
  state.tickcount = enable_tickcount;
}

void SetLogMessageHandler(LogMessageHandler handler) { g_handler = handler; }
LogMessageHandler GetLogMessageHandler() { return g_handler; }

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : file_(file), line_(line), severity_(severity) {}

LogMessage::LogMessage(const char* file, int line, const char* condition)
    : file_(file), line_(line), severity_(LOGGING_FATAL) {
  stream_ << condition;
}

LogMessage::~LogMessage() {
  std::string message = stream_.str();
  // Read once, so the null test and the call use the same pointer. The call comes before the mutex
  // is taken, so a handler may call SetLogItems without deadlocking.
  LogMessageHandler handler = g_handler;
  bool handled = handler && handler(severity_, file_, line_, message);
  if (!handled) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::string line = Prefix(severity_, file_, line_, state) + message + "\n";
    // Fatal messages reach standard error whatever the mask: with LOG_TO_FILE alone and the file
    // open, an ERROR goes to the file only, a FATAL to both.
    if (state.destinations & (LOG_TO_STDERR | LOG_TO_SYSTEM_DEBUG_LOG) || severity_ >= LOGGING_FATAL) {
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fflush(stderr);
    }
    if ((state.destinations & LOG_TO_FILE) && state.file) {
      std::fwrite(line.data(), 1, line.size(), state.file);
      // abort() need not flush stdio buffers, so a fatal line has to be pushed out before it.
      std::fflush(state.file);
    }
  }
  if (severity_ >= LOGGING_FATAL) std::abort();
}

ErrnoLogMessage::ErrnoLogMessage(const char* file, int line, LogSeverity severity)
    : LogMessage(file, line, severity), saved_errno_(errno) {}

// Runs before the base destructor emits the message, so the error text follows whatever the caller
// streamed, as in "open: No such file or directory (2)".
ErrnoLogMessage::~ErrnoLogMessage() { stream_ << ": " << std::strerror(saved_errno_) << " (" << saved_errno_ << ")"; }

CheckOpMessage::CheckOpMessage(const char* file, int line, std::string* result)
    : LogMessage(file, line, LOGGING_FATAL) {
  stream_ << *result << ". ";
  // Takes ownership of the string that CheckOpResult allocated; it must not be null.
  delete result;
}

}  // namespace logging
