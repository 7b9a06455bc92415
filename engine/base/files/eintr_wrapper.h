#pragma once

#include <cerrno>

namespace base {

// Repeats a system call that the arrival of a signal interrupted (it failed with -1 and EINTR).
template <typename Call>
auto RetryOnInterrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

}  // namespace base
