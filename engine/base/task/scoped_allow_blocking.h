#pragma once

// Marks a scope that blocks on a thread where blocking is normally avoided (e.g. the UI thread). Nothing
// enforces the rule, so this only documents the exception.

namespace base {

class ScopedAllowBlocking {
 public:
  ScopedAllowBlocking() {}  // user-provided: a marker variable is never "unused"
  ScopedAllowBlocking(const ScopedAllowBlocking&) = delete;
  ScopedAllowBlocking& operator=(const ScopedAllowBlocking&) = delete;
};

}  // namespace base
