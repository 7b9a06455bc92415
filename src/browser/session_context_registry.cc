#include "src/browser/session_context_registry.h"

#include <utility>

namespace browser {

SessionContextRegistry::SessionContextRegistry() = default;

SessionContextRegistry::~SessionContextRegistry() { DestroyAllContexts(); }

SessionContext* SessionContextRegistry::FromKey(const SessionContext::Key& key) {
  std::unique_ptr<SessionContext>& context = contexts_[key];
  if (!context) context = std::make_unique<SessionContext>(key);
  return context.get();
}

void SessionContextRegistry::DestroyAllContexts() {
  std::unique_ptr<SessionContext> default_context;
  if (auto it = contexts_.find(SessionContext::Key("", false)); it != contexts_.end()) {
    default_context = std::move(it->second);
    contexts_.erase(it);
  }
  // Each profile is destroyed while the map no longer holds it, so a destructor that looks profiles up finds
  // only the living.
  while (!contexts_.empty()) {
    std::unique_ptr<SessionContext> context = std::move(contexts_.begin()->second);
    contexts_.erase(contexts_.begin());
  }
  default_context.reset();
}

}  // namespace browser
