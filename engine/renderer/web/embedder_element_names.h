#pragma once

// Whether custom-element definitions may use the embedder's own element names now: only while the runtime's
// code runs inside an EmbedderElementNameScope (renderer main thread; scopes nest).

namespace web {

class EmbedderElementNameScope {
 public:
  EmbedderElementNameScope();
  EmbedderElementNameScope(const EmbedderElementNameScope&) = delete;
  EmbedderElementNameScope& operator=(const EmbedderElementNameScope&) = delete;
  ~EmbedderElementNameScope();

  static bool IsActive();
};

}  // namespace web
