#pragma once

// Access to the process environment. Each accessor reads and writes the live environment of the process;
// Create() gives a fresh one each time and nothing is cached.
//
// Thread safety is the C library's: reads may run on any thread, but SetVar and UnSetVar must not race with
// any other access to the environment (including getenv() inside other libraries), so change variables
// early, on the main thread.

#include <memory>
#include <string>
#include <string_view>

namespace base {

class Environment {
 public:
  static std::unique_ptr<Environment> Create();

  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // False when the variable is not set; a set variable with an empty value gives true and "".
  bool GetVar(std::string_view name, std::string* result) const;
  bool HasVar(std::string_view name) const;
  // False for a name that cannot be a variable's (empty, or holding '=' or NUL) or when the system refuses.
  bool SetVar(std::string_view name, std::string_view value);
  // True when the variable is not set afterwards.
  bool UnSetVar(std::string_view name);

 private:
  Environment() = default;
};

}  // namespace base
