#include "engine/content/common/scheme_registry.h"

#include <algorithm>

#include "engine/base/logging.h"

namespace content {

namespace {
SchemeRegistry* g_registry = nullptr;
}  // namespace

SchemeRegistry::SchemeRegistry() : previous_(g_registry) { g_registry = this; }

SchemeRegistry::~SchemeRegistry() {
  CHECK_EQ(g_registry, this);
  g_registry = previous_;
}

SchemeRegistry* SchemeRegistry::Get() { return g_registry; }

ContentSchemes& SchemeRegistry::MutableSchemes() {
  CHECK(!locked_) << "the scheme registry is locked once start-up is over";
  return schemes_;
}

bool SchemeRegistry::Contains(const std::vector<std::string>& list, std::string_view scheme) {
  return std::find(list.begin(), list.end(), scheme) != list.end();
}

}  // namespace content
