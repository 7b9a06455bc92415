#include "engine/base/process/stack_dumping.h"

#include <execinfo.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace base {
namespace {

constexpr int kDumpedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void WriteText(const char* text) {
  // Nothing to do about a failed write to stderr from inside a signal handler.
  [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
}

// Only async-signal-safe calls: backtrace() is made safe by the warm-up call at installation, which loads
// the unwinder before any signal can arrive.
void DumpStackAndDie(int signal_number) {
  WriteText("Received signal ");
  char number[16];
  char* digits = number + sizeof(number);
  *--digits = '\0';
  *--digits = '\n';
  for (int value = signal_number; value > 0; value /= 10) {  // signal numbers are positive
    *--digits = static_cast<char>('0' + value % 10);
  }
  WriteText(digits);
  void* frames[64];
  const int count = backtrace(frames, 64);
  backtrace_symbols_fd(frames, count, STDERR_FILENO);

  // Die of the signal, as without the handler.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
}

}  // namespace

bool EnableInProcessStackDumping() {
  void* warm_up[1];
  backtrace(warm_up, 1);

  struct sigaction action = {};
  action.sa_handler = DumpStackAndDie;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  bool installed = true;
  for (int signal_number : kDumpedSignals) installed &= sigaction(signal_number, &action, nullptr) == 0;
  return installed;
}

}  // namespace base
