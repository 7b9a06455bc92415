#pragma once

// Libraries that only some calls need, loaded when one of their functions is first called rather than with the
// executable: every library the executable links is mapped, relocated and initialised before main(), and a few
// (the HTTP client with its TLS and directory stacks, the drawing library with its X11 stack) bring dozens of
// others.
//
// The build writes the stubs (cmake/LoadOnFirstUse.cmake): for each function the library exports, a function of
// the same name, private to the executable, that jumps through a table. Each entry first leads to the library's
// binder, which loads the library once (all threads wait for that one load), fills the whole table and goes on
// into the called function with the caller's registers and stack untouched; from then on a call costs one
// indirect jump. Code calls the library's functions as it would with the library linked.
//
// A library that cannot be loaded, or that lacks a function when it is called, stops the process: it is part of
// the installation, like a library the executable links.

#include <cstddef>
#include <mutex>

namespace base::internal {

// One library's stubs, written by the build; constant-initialised, so that it is ready before any static
// initialiser could call a stub.
struct LoadOnFirstUseLibrary {
  const char* soname;
  // The library's functions; the stubs' table has an entry per name, in this order.
  const char* const* names;
  void** table;
  size_t size;
  std::once_flag loaded;
  void* handle = nullptr;
};

// Loads `library` if it is not loaded yet, fills its table, and returns the function of entry `index`.
void* BindLoadOnFirstUseFunction(LoadOnFirstUseLibrary& library, size_t index);

}  // namespace base::internal
