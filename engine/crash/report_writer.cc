/*
 * Produces the report text: a header line, then the crash, annotations and crash-keys sections
 * with one escaped key=value entry per line. The formatting helpers write to a ByteSink, so the
 * same code serves AppendReportEntry, which builds the annotations text in a string ahead of time,
 * and WriteCrashReport, which sends the report to a descriptor through a fixed buffer. Write
 * errors are remembered in the sink and surface in the result of the last Flush.
 */
#include "engine/crash/report_writer.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/crash/annotation.h"

// Everything below WriteCrashReport runs inside a signal handler: no allocation, no locks, no stdio, nothing
// but write(2) on the way out.

namespace crash {
namespace {

// The protected, non-virtual destructor prevents deletion through the base; sinks live on the
// stack. Derived classes need the using declaration, because their override would otherwise hide
// the two short overloads.
class ByteSink {
 public:
  virtual void Append(const char* data, size_t size) = 0;
  void Append(std::string_view text) { Append(text.data(), text.size()); }
  void Append(char byte) { Append(&byte, 1); }

 protected:
  ~ByteSink() = default;
};

// Growing the string may allocate, so this sink is for text prepared before a crash.
class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string* out) : out_(out) {}
  using ByteSink::Append;
  void Append(const char* data, size_t size) override { out_->append(data, size); }

 private:
  std::string* out_;
};

class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  using ByteSink::Append;

  // Fills the buffer and flushes when more has to go in: of 5000 bytes, 4096 are written on the
  // way and 904 wait for the next Flush. Whoever uses the sink must therefore end with Flush, as
  // the destructor does not.
  void Append(const char* data, size_t size) override {
    while (size) {
      if (used_ == sizeof(buffer_)) Flush();
      const size_t chunk = size < sizeof(buffer_) - used_ ? size : sizeof(buffer_) - used_;
      std::memcpy(buffer_ + used_, data, chunk);
      used_ += chunk;
      data += chunk;
      size -= chunk;
    }
  }

  // True when every byte reached the file.
  bool Flush() {
    const char* data = buffer_;
    while (used_ && !failed_) {
      const ssize_t written = write(fd_, data, used_);
      // A signal interrupted the call before any byte was written, so the same bytes are tried
      // again. A short write just advances `data`.
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        failed_ = true;
        break;
      }
      data += written;
      used_ -= static_cast<size_t>(written);
    }
    // Emptied even after a failure: Append needs the room to make progress, and `failed_` keeps
    // later bytes from being written after a gap.
    used_ = 0;
    return !failed_;
  }

 private:
  int fd_;
  char buffer_[4096];
  size_t used_ = 0;
  bool failed_ = false;
};

void AppendEscaped(ByteSink& sink, std::string_view text, bool is_key) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, a byte from 0x80 up would be negative, pass the < 0x20 test and index
    // kHexDigits out of range. As unsigned it goes out unchanged.
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '\\':
        sink.Append("\\\\");
        continue;
      case '\n':
        sink.Append("\\n");
        continue;
      case '\r':
        sink.Append("\\r");
        continue;
      case '\t':
        sink.Append("\\t");
        continue;
      default:
        break;
    }
    // In a key, '=' would end the key early and a leading '[' could make the line read as a
    // section. Values may hold both.
    const bool needs_hex = byte < 0x20 || byte == 0x7f || (is_key && (byte == '=' || (i == 0 && byte == '[')));
    if (needs_hex) {
      const char escape[4] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xf]};
      sink.Append(escape, sizeof(escape));
    } else {
      sink.Append(static_cast<char>(byte));
    }
  }
}

void AppendEntry(ByteSink& sink, std::string_view key, std::string_view value) {
  AppendEscaped(sink, key, /*is_key=*/true);
  sink.Append('=');
  AppendEscaped(sink, value, /*is_key=*/false);
  sink.Append('\n');
}

void AppendSection(ByteSink& sink, std::string_view name) {
  sink.Append('[');
  sink.Append(name);
  sink.Append("]\n");
}

// Digits of `value` in `base`, written into the end of `buffer`; returns the text.
std::string_view FormatUnsigned(uint64_t value, unsigned base, char (&buffer)[24]) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char* end = buffer + sizeof(buffer);
  char* begin = end;
  // Runs at least once, so zero gives "0". The largest 64-bit value takes 20 decimal or 16
  // hexadecimal digits, within the 24 of the buffer.
  do {
    *--begin = kDigits[value % base];
    value /= base;
  } while (value);
  return std::string_view(begin, static_cast<size_t>(end - begin));
}

void AppendNumberEntry(ByteSink& sink, std::string_view key, int64_t value) {
  char digits[24];
  sink.Append(key);
  sink.Append('=');
  if (value < 0) sink.Append('-');
  // Subtracting in unsigned arithmetic also works for the smallest int64_t, whose negation would
  // overflow: it gives 2^63.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  sink.Append(FormatUnsigned(magnitude, 10, digits));
  sink.Append('\n');
}

}  // namespace

const char* CrashSignalName(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    default:
      return nullptr;
  }
}

void AppendReportEntry(std::string* section, std::string_view key, std::string_view value) {
  StringSink sink(section);
  AppendEntry(sink, key, value);
}

bool WriteCrashReport(int fd, const CrashSignalInfo& info, std::string_view annotations_section) {
  FdSink sink(fd);
  sink.Append(kReportHeaderLine);
  sink.Append('\n');

  AppendSection(sink, kCrashSection);
  // A number outside the list, such as the 0 of a report without a crash, gets no "signal" entry.
  if (const char* name = CrashSignalName(info.signal_number)) AppendEntry(sink, "signal", name);
  AppendNumberEntry(sink, "signal-number", info.signal_number);
  AppendNumberEntry(sink, "signal-code", info.signal_code);
  char digits[24];
  sink.Append("fault-address=0x");
  sink.Append(FormatUnsigned(info.fault_address, 16, digits));
  sink.Append('\n');
  AppendNumberEntry(sink, "pid", info.process_id);
  AppendNumberEntry(sink, "thread", info.thread_id);
  AppendNumberEntry(sink, "time", info.time);

  AppendSection(sink, kAnnotationsSection);
  // Already escaped by AppendReportEntry; escaping it again would double the backslashes and
  // encode the line feeds between entries.
  sink.Append(annotations_section);

  AppendSection(sink, kCrashKeysSection);
  for (const Annotation* annotation = AnnotationList::First(); annotation; annotation = annotation->next()) {
    if (annotation->is_set()) AppendEntry(sink, annotation->name(), annotation->value());
  }
  // Sends what is still buffered; false also when an earlier flush failed.
  return sink.Flush();
}

}  // namespace crash
