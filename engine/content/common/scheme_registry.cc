/*
 * Keeps the live registries as a stack: constructing one makes it current, and destroying it
 * brings back the one before.
 */
#include "engine/content/common/scheme_registry.h"

#include <algorithm>

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"

namespace content {

namespace {
SchemeRegistry* g_registry = nullptr;
}  // namespace

SchemeRegistry::SchemeRegistry() : previous_(g_registry) {
  DCHECK_ON_MAIN_THREAD();
  g_registry = this;
}

SchemeRegistry::~SchemeRegistry() {
  DCHECK_ON_MAIN_THREAD();
  // Registries must go in reverse order of construction; otherwise restoring previous_ would drop
  // a newer registry that is still alive, or bring back one already destroyed.
  CHECK_EQ(g_registry, this);
  g_registry = previous_;
}

SchemeRegistry* SchemeRegistry::Get() {
  DCHECK_ON_MAIN_THREAD();
  return g_registry;
}

ContentSchemes& SchemeRegistry::MutableSchemes() {
  DCHECK_ON_MAIN_THREAD();
  CHECK(!locked_) << "the scheme registry is locked once start-up is over";
  return schemes_;
}

bool SchemeRegistry::Contains(const std::vector<std::string>& list, std::string_view scheme) {
  return std::find(list.begin(), list.end(), scheme) != list.end();
}

}  // namespace content
