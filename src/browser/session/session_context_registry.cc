#include "src/browser/session/session_context_registry.h"

#include <utility>

#include "engine/base/task/main_thread.h"

namespace browser {

SessionContextRegistry::SessionContextRegistry() { DCHECK_ON_MAIN_THREAD(); }

SessionContextRegistry::~SessionContextRegistry() { DestroyAllContexts(); }

SessionContext* SessionContextRegistry::FromKey(const SessionContext::Key& key) {
  DCHECK_ON_MAIN_THREAD();
  std::unique_ptr<SessionContext>& context = contexts_[key];
  if (!context) context = std::make_unique<SessionContext>(key);
  return context.get();
}

void SessionContextRegistry::DestroyAllContexts() {
  DCHECK_ON_MAIN_THREAD();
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
