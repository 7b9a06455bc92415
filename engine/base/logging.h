#pragma once

// Logging with severities and fatal checks.
//
//   LOG(INFO) << "text";        PLOG(ERROR) << "open";   (appends the text of errno)
//   CHECK(ptr) << "why";        CHECK_EQ(a, b);           (stop the process when false)
//   DCHECK(...)                 (checked in debug and sanitizer builds only)
//   NOTREACHED();

#include <cstdint>
#include <sstream>
#include <string>

namespace logging {

using LogSeverity = int;
inline constexpr LogSeverity LOGGING_VERBOSE = -1;
inline constexpr LogSeverity LOGGING_INFO = 0;
inline constexpr LogSeverity LOGGING_WARNING = 1;
inline constexpr LogSeverity LOGGING_ERROR = 2;
inline constexpr LogSeverity LOGGING_FATAL = 3;

// Where messages go; a bit mask.
enum LoggingDestination : uint32_t {
  LOG_NONE = 0,
  LOG_TO_FILE = 1 << 0,
  LOG_TO_SYSTEM_DEBUG_LOG = 1 << 1,
  LOG_TO_STDERR = 1 << 2,
  LOG_DEFAULT = LOG_TO_STDERR,
};

enum LogLockingState { LOCK_LOG_FILE, DONT_LOCK_LOG_FILE };
enum OldFileDeletionState { DELETE_OLD_LOG_FILE, APPEND_TO_OLD_LOG_FILE };

struct LoggingSettings {
  uint32_t logging_dest = LOG_DEFAULT;
  std::string log_file_path;                 // used with LOG_TO_FILE
  LogLockingState lock_log = LOCK_LOG_FILE;  // appends are O_APPEND writes of whole lines either way
  OldFileDeletionState delete_old = APPEND_TO_OLD_LOG_FILE;
};

// Applies `settings`; false when the log file cannot be opened (messages then go to standard error only).
bool InitLogging(const LoggingSettings& settings);

void SetMinLogLevel(LogSeverity level);
LogSeverity GetMinLogLevel();
bool ShouldCreateLogMessage(LogSeverity severity);

// Chooses the items that prefix every message.
void SetLogItems(bool enable_process_id, bool enable_thread_id, bool enable_timestamp, bool enable_tickcount);

// A handler sees every message before it is written; returning true swallows it. Fatal messages stop the
// process after the handler has run, whatever it returns.
using LogMessageHandler = bool (*)(LogSeverity severity, const char* file, int line, const std::string& message);
void SetLogMessageHandler(LogMessageHandler handler);
LogMessageHandler GetLogMessageHandler();

class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  // For CHECK failures: the message starts with the failed condition.
  LogMessage(const char* file, int line, const char* condition);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  ~LogMessage();

  std::ostream& stream() { return stream_; }
  LogSeverity severity() const { return severity_; }

 protected:
  const char* file_;
  int line_;
  LogSeverity severity_;
  std::ostringstream stream_;
};

// Appends ": " and the text of the error number current at construction.
class ErrnoLogMessage : public LogMessage {
 public:
  ErrnoLogMessage(const char* file, int line, LogSeverity severity);
  ~ErrnoLogMessage();

 private:
  int saved_errno_;
};

// Lets the conditional macros below be expressions of type void.
struct LogMessageVoidify {
  void operator&(std::ostream&) {}
};

// Formats "a vs. b" for the failed CHECK_op; returns nullptr when the comparison holds.
template <typename A, typename B, typename Op>
std::string* CheckOpResult(bool enabled, const A& a, const B& b, Op op, const char* text) {
  if (!enabled || op(a, b)) return nullptr;
  std::ostringstream out;
  out << text << " (" << a << " vs. " << b << ")";
  return new std::string(out.str());
}

class CheckOpMessage : public LogMessage {
 public:
  CheckOpMessage(const char* file, int line, std::string* result);
};

#if defined(NDEBUG) && !defined(KESTRANE_DCHECK_ALWAYS_ON)
inline constexpr bool kDCheckIsOn = false;
#else
inline constexpr bool kDCheckIsOn = true;
#endif

}  // namespace logging

#define KESTRANE_LOG_STREAM(severity) ::logging::LogMessage(__FILE__, __LINE__, ::logging::LOGGING_##severity).stream()

#define LOG_IS_ON(severity) (::logging::ShouldCreateLogMessage(::logging::LOGGING_##severity))

#define LOG_IF(severity, condition) \
  !(LOG_IS_ON(severity) && (condition)) ? (void)0 : ::logging::LogMessageVoidify() & KESTRANE_LOG_STREAM(severity)

#define LOG(severity) LOG_IF(severity, true)

#define PLOG(severity)                                    \
  !LOG_IS_ON(severity) ? (void)0                          \
                       : ::logging::LogMessageVoidify() & \
                             ::logging::ErrnoLogMessage(__FILE__, __LINE__, ::logging::LOGGING_##severity).stream()

#define CHECK(condition)                         \
  (condition) ? (void)0                          \
              : ::logging::LogMessageVoidify() & \
                    ::logging::LogMessage(__FILE__, __LINE__, "Check failed: " #condition ". ").stream()

// `while` rather than `if` so that a CHECK_EQ inside an unbraced if/else cannot capture the else; the loop
// never repeats because the message's destructor stops the process.
#define KESTRANE_CHECK_OP(enabled, op, a, b)                                                                           \
  while (                                                                                                              \
      std::string* _check_result = ::logging::CheckOpResult(                                                           \
          enabled, (a), (b), [](const auto& x, const auto& y) { return x op y; }, "Check failed: " #a " " #op " " #b)) \
  ::logging::CheckOpMessage(__FILE__, __LINE__, _check_result).stream()

#define CHECK_EQ(a, b) KESTRANE_CHECK_OP(true, ==, a, b)
#define CHECK_NE(a, b) KESTRANE_CHECK_OP(true, !=, a, b)
#define CHECK_LT(a, b) KESTRANE_CHECK_OP(true, <, a, b)
#define CHECK_LE(a, b) KESTRANE_CHECK_OP(true, <=, a, b)
#define CHECK_GT(a, b) KESTRANE_CHECK_OP(true, >, a, b)
#define CHECK_GE(a, b) KESTRANE_CHECK_OP(true, >=, a, b)

#define DCHECK(condition) CHECK(!::logging::kDCheckIsOn || (condition))
#define DCHECK_EQ(a, b) KESTRANE_CHECK_OP(::logging::kDCheckIsOn, ==, a, b)
#define DCHECK_NE(a, b) KESTRANE_CHECK_OP(::logging::kDCheckIsOn, !=, a, b)
#define DCHECK_LT(a, b) KESTRANE_CHECK_OP(::logging::kDCheckIsOn, <, a, b)
#define DCHECK_LE(a, b) KESTRANE_CHECK_OP(::logging::kDCheckIsOn, <=, a, b)
#define DCHECK_GT(a, b) KESTRANE_CHECK_OP(::logging::kDCheckIsOn, >, a, b)
#define DCHECK_GE(a, b) KESTRANE_CHECK_OP(::logging::kDCheckIsOn, >=, a, b)

#define NOTREACHED() CHECK(false) << "NOTREACHED. "
