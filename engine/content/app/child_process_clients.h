#pragma once

// The embedder's clients of the engine's child processes. The engine asks the main delegate for the one of
// the process type it runs and holds it without owning it; what the engine asks of them grows with the
// child mains.

#include "engine/content/child/child_process_main.h"

namespace content {

class ContentRendererClient {
 public:
  virtual ~ContentRendererClient() = default;
};

class ContentUtilityClient {
 public:
  virtual ~ContentUtilityClient() = default;
  // The services the utility process offers the main process, by interface name.
  virtual void RegisterServices(ChildServices* services) {}
};

// The GPU process's client. It keeps no state: the engine asks it only for fixed answers.
class ContentGpuClient {
 public:
  virtual ~ContentGpuClient() = default;
};

}  // namespace content
