#pragma once

// Collects the warning and error messages logged while it is alive, instead of writing them.
//
//   testing_support::LogCapture log;
//   DoSomething();
//   EXPECT_EQ(log.messages(), std::vector<std::string>{"expected warning"});

#include <string>
#include <vector>

#include "engine/base/logging.h"

namespace testing_support {

class LogCapture {
 public:
  LogCapture() : previous_(logging::GetLogMessageHandler()) {
    Captured().clear();
    logging::SetLogMessageHandler(&Handle);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture() { logging::SetLogMessageHandler(previous_); }

  const std::vector<std::string>& messages() const { return Captured(); }
  void Clear() { Captured().clear(); }

 private:
  static std::vector<std::string>& Captured() {
    static std::vector<std::string> captured;
    return captured;
  }
  static bool Handle(logging::LogSeverity severity, const char*, int, const std::string& message) {
    if (severity >= logging::LOGGING_WARNING) Captured().push_back(message);
    return true;
  }

  logging::LogMessageHandler previous_;
};

}  // namespace testing_support
