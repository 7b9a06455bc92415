#pragma once

// The embedder's clients of the engine's child processes. The engine asks the main delegate for the one of
// the process type it runs and holds it without owning it; what the engine asks of them grows with the
// child mains.

namespace content {

class ContentRendererClient {
 public:
  virtual ~ContentRendererClient() = default;
};

class ContentUtilityClient {
 public:
  virtual ~ContentUtilityClient() = default;
};

// The GPU process's client. It keeps no state: the engine asks it only for fixed answers.
class ContentGpuClient {
 public:
  virtual ~ContentGpuClient() = default;
};

}  // namespace content
