#include "src/app/builtin_module_lists.h"

#include "src/archive/api/builtin_modules.h"
#include "src/browser/api/builtin_modules.h"
#include "src/common/api/builtin_modules.h"
#include "src/runtime/builtin_module_registration.h"

namespace app {

void InstallBuiltinModuleLists() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  runtime::AddBuiltinModuleList(api::BrowserBuiltinModules());
  runtime::AddBuiltinModuleList(api::ArchiveBuiltinModules());
  runtime::AddBuiltinModuleList(api::CommonBuiltinModules());
}

}  // namespace app
