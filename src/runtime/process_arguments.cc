#include "src/runtime/process_arguments.h"

#include "engine/base/task/main_thread.h"

namespace runtime {
namespace {

// Destroyed at exit like any static: nothing reads it once main() has returned.
std::vector<std::u16string>& Arguments() {
  static std::vector<std::u16string> arguments;
  return arguments;
}

}  // namespace

void ProcessArguments::Init(int count, const char16_t* const* arguments) {
  DCHECK_ON_MAIN_THREAD();
  std::vector<std::u16string> copies;
  copies.reserve(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) copies.emplace_back(arguments[i]);
  Arguments() = std::move(copies);
}

const std::vector<std::u16string>& ProcessArguments::Get() { return Arguments(); }

}  // namespace runtime
