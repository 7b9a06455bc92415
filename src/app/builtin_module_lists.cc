#include "src/app/builtin_module_lists.h"

#include <cstdlib>

#include "engine/base/task/main_thread.h"
#include "src/archive/api/builtin_modules.h"
#include "src/browser/api/builtin_modules.h"
#include "src/common/api/builtin_modules.h"
#include "src/renderer/api/builtin_modules.h"
#include "src/runtime/builtin_module_registration.h"
#include "src/runtime/test_controls_variable.h"
#include "src/utility/api/builtin_modules.h"

#if KESTRANE_WITH_TEST_CONTROLS
#include "src/browser/test_controls/builtin_modules.h"
#endif

namespace app {

void InstallBuiltinModuleLists() {
  DCHECK_ON_MAIN_THREAD();
  static bool installed = false;
  if (installed) return;
  installed = true;
  runtime::AddBuiltinModuleList(api::BrowserBuiltinModules());
  runtime::AddBuiltinModuleList(api::ArchiveBuiltinModules());
  runtime::AddBuiltinModuleList(api::CommonBuiltinModules());
  runtime::AddBuiltinModuleList(api::RendererBuiltinModules());
  runtime::AddBuiltinModuleList(api::UtilityBuiltinModules());
#if KESTRANE_WITH_TEST_CONTROLS
  // Only a test build has the controls, and only a process started with the variable registers them: without
  // it no script of the process can reach the record, and require('kestrane') has no name for it.
  if (std::getenv(runtime::kTestControlsVariable) != nullptr) {
    runtime::AddBuiltinModuleList(test_controls::TestControlsBuiltinModules());
  }
#endif
}

}  // namespace app
