/*
 * Wraps getenv(), setenv() and unsetenv() with a check of the name first, so a name the C
 * functions would misread is refused. The object holds no state, so separate instances see the
 * same variables.
 */
#include "engine/base/process/environment.h"

#include <cstdlib>

#include "engine/base/task/main_thread.h"

namespace base {
namespace {

bool IsValidName(std::string_view name) {
  return !name.empty() && name.find('=') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

std::unique_ptr<Environment> Environment::Create() { return std::unique_ptr<Environment>(new Environment()); }

bool Environment::GetVar(std::string_view name, std::string* result) const {
  if (!IsValidName(name)) return false;
  // The C functions need a terminating NUL, which a string_view does not promise, hence the copy.
  const char* value = getenv(std::string(name).c_str());
  if (!value) return false;
  if (result) *result = value;
  return true;
}

bool Environment::HasVar(std::string_view name) const { return GetVar(name, nullptr); }

bool Environment::SetVar(std::string_view name, std::string_view value) {
  DCHECK_ON_MAIN_THREAD();
  // A NUL inside the value would cut it short in setenv().
  if (!IsValidName(name) || value.find('\0') != std::string_view::npos) return false;
  return setenv(std::string(name).c_str(), std::string(value).c_str(), 1) == 0;
}

bool Environment::UnSetVar(std::string_view name) {
  DCHECK_ON_MAIN_THREAD();
  if (!IsValidName(name)) return false;
  return unsetenv(std::string(name).c_str()) == 0;
}

}  // namespace base
