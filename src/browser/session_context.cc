#include "src/browser/session_context.h"

#include "engine/base/memory/no_destructor.h"

namespace browser {

SessionContext::SessionContext(Key key) : key_(std::move(key)) {}

SessionContext::~SessionContext() {
  if (destruction_callback_) std::move(destruction_callback_).Run();
}

SessionContext::ContextMap& SessionContext::GetAllContexts() {
  static base::NoDestructor<ContextMap> contexts;
  return *contexts;
}

SessionContext* SessionContext::FromKey(const Key& key) {
  std::unique_ptr<SessionContext>& context = GetAllContexts()[key];
  if (!context) context = std::make_unique<SessionContext>(key);
  return context.get();
}

void SessionContext::DestroyAllContexts() {
  ContextMap& contexts = GetAllContexts();
  std::unique_ptr<SessionContext> default_context;
  if (auto it = contexts.find(Key("", false)); it != contexts.end()) {
    default_context = std::move(it->second);
    contexts.erase(it);
  }
  // Each profile is destroyed while the map no longer holds it, so a destructor that looks profiles up finds
  // only the living.
  while (!contexts.empty()) {
    std::unique_ptr<SessionContext> context = std::move(contexts.begin()->second);
    contexts.erase(contexts.begin());
  }
  default_context.reset();
}

}  // namespace browser
