#pragma once

// The schemes the process knows beyond the engine's own: what the content client added at start-up, and
// what the embedder adds later while the registry is open. ContentMain creates the registry and keeps it
// for as long as it runs; child processes lock it once start-up is over, the main process may leave it
// open for schemes that its scripts register before the application is ready.
//
// Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/common/content_client.h"

namespace content {

class SchemeRegistry {
 public:
  SchemeRegistry();
  SchemeRegistry(const SchemeRegistry&) = delete;
  SchemeRegistry& operator=(const SchemeRegistry&) = delete;
  ~SchemeRegistry();

  // The process's registry; null outside ContentMain.
  static SchemeRegistry* Get();

  const ContentSchemes& schemes() const { return schemes_; }
  // Changes the lists; stops the process when the registry is locked.
  ContentSchemes& MutableSchemes();

  void Lock() { locked_ = true; }
  bool IsLocked() const { return locked_; }

  static bool Contains(const std::vector<std::string>& list, std::string_view scheme);

 private:
  ContentSchemes schemes_;
  bool locked_ = false;
  SchemeRegistry* previous_;
};

}  // namespace content
