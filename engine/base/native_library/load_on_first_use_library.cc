#include "engine/base/native_library/load_on_first_use_library.h"

#include <dlfcn.h>

#include "engine/base/logging.h"

namespace base::internal {

namespace {

void Load(LoadOnFirstUseLibrary& library) {
  // Local: the library's symbols serve the stubs, never another library's lookups.
  library.handle = dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
  if (!library.handle) LOG(FATAL) << "The library " << library.soname << " cannot be loaded: " << dlerror();
  for (size_t i = 0; i < library.size; ++i) {
    // A function this version of the library lacks keeps leading to the binder, which stops at its first call.
    if (void* function = dlsym(library.handle, library.names[i])) {
      // Other threads jump through the entry without the lock.
      __atomic_store_n(&library.table[i], function, __ATOMIC_RELEASE);
    }
  }
}

}  // namespace

void* BindLoadOnFirstUseFunction(LoadOnFirstUseLibrary& library, size_t index) {
  CHECK_LT(index, library.size);
  std::call_once(library.loaded, [&library] { Load(library); });
  void* function = dlsym(library.handle, library.names[index]);
  if (!function) LOG(FATAL) << "The library " << library.soname << " has no function " << library.names[index];
  return function;
}

}  // namespace base::internal
