#pragma once

#include <string>
#include <vector>

#include "engine/base/logging.h"

namespace testing_support {

// Collects the log messages below FATAL while alive instead of printing them; fatal ones still print, so that
// death tests can match them.
class ScopedLogCapture {
 public:
  struct Message {
    logging::LogSeverity severity;
    std::string text;
  };

  ScopedLogCapture() : previous_(logging::GetLogMessageHandler()) {
    Messages().clear();
    logging::SetLogMessageHandler(&Capture);
  }
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  ~ScopedLogCapture() { logging::SetLogMessageHandler(previous_); }

  const std::vector<Message>& messages() const { return Messages(); }

 private:
  static std::vector<Message>& Messages() {
    static std::vector<Message> messages;
    return messages;
  }
  static bool Capture(logging::LogSeverity severity, const char*, int, const std::string& text) {
    if (severity >= logging::LOGGING_FATAL) return false;
    Messages().push_back({severity, text});
    return true;
  }

  logging::LogMessageHandler previous_;
};

}  // namespace testing_support
