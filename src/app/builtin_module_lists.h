#pragma once

// The executable's built-in modules: the entry hands every area's list to the runtime, in the order that gives
// each group's registration order (see runtime::RegisterBuiltinModules): the main process's modules, the
// archive's, those of every process type, the renderer's. The build writes the script-side table of require('kestrane')
// from the same lists in the same order (KESTRANE_BUILTIN_MODULE_LISTS in src/app/CMakeLists.txt), so a list that joins
// here joins there too.

namespace app {

// Hands the lists in; later calls do nothing. Main thread only, before runtime::RegisterBuiltinModules.
void InstallBuiltinModuleLists();

}  // namespace app
