/*
 * Keeps one process-wide override string each for name and version, and falls back to the product
 * constants while that string is empty. Setters write through the returned references, so the next
 * read sees the change.
 */
#include "src/runtime/application_identity.h"

#include "engine/base/memory/no_destructor.h"
#include "product_version.h"

namespace runtime {

std::string& GetApplicationNameOverride() {
  // Never destroyed, so the reference stays valid even during process exit.
  static base::NoDestructor<std::string> name;
  return *name;
}

std::string& GetApplicationVersionOverride() {
  static base::NoDestructor<std::string> version;
  return *version;
}

std::string GetDefaultApplicationName() { return product::kName; }

std::string GetDefaultApplicationVersion() { return product::kVersion; }

std::string GetApplicationName() {
  const std::string& name = GetApplicationNameOverride();
  return name.empty() ? GetDefaultApplicationName() : name;
}

std::string GetApplicationVersion() {
  const std::string& version = GetApplicationVersionOverride();
  return version.empty() ? GetDefaultApplicationVersion() : version;
}

}  // namespace runtime
