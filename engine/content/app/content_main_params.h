#pragma once

#include <string>

namespace content {

class ContentMainDelegate;

// What the engine's main function runs with. Move-only in spirit: ContentMain hands it to the delegate's
// RunProcess and takes it back.
struct ContentMainParams {
  explicit ContentMainParams(ContentMainDelegate* delegate) : delegate(delegate) {}

  ContentMainDelegate* delegate;  // not owned; outlives ContentMain
  // Filled from the delegate's answer before the process type's main runs.
  std::string snapshot_data_name;
};

}  // namespace content
