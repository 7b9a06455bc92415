#include "src/binding/exit_cleanup_registry.h"

#include <algorithm>
#include <vector>

namespace binding {

namespace {

// Leaked on purpose: objects may unregister from static destructors after a normal exit.
std::vector<ExitCleanupRegistry*>& LiveObjects() {
  static auto* const live = new std::vector<ExitCleanupRegistry*>();
  return *live;
}

}  // namespace

ExitCleanupRegistry::ExitCleanupRegistry() { LiveObjects().push_back(this); }

ExitCleanupRegistry::~ExitCleanupRegistry() { std::erase(LiveObjects(), this); }

void ExitCleanupRegistry::DoCleanup() {
  auto& live = LiveObjects();
  // Each destructor unlists its object, and a destructor may register new objects; re-reading the back each time
  // takes both into account.
  while (!live.empty()) delete live.back();
}

}  // namespace binding
