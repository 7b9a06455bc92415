#pragma once

// The parts of the simulated system outside windows that the runtime asks about: registered message numbers,
// named mutexes, the modules loaded into the process, system metrics, and low-level mouse hooks.
//
// Named mutexes and loaded modules are settable sets (see the test controls): another program's mutex exists
// while it is in the set of existing names, and a mutex created here exists until its last handle is closed.

#include <string>

#include "engine/win/win_types.h"

namespace win {

// The same name always gives the same number, from 0xC000 up.
UINT RegisterWindowMessage(const char* name);

// A handle to the named mutex; GetLastError() is ERROR_ALREADY_EXISTS when the mutex existed before.
HANDLE CreateMutex(void* security, BOOL initial_owner, const char* name);
BOOL CloseHandle(HANDLE handle);

inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
// True (with a non-null module) when a module of that name is loaded into the process.
BOOL GetModuleHandleEx(DWORD flags, const char* module_name, void** module);

// SM_CXICON (32) and SM_CXSMICON (16); 0 for other indexes.
int GetSystemMetrics(int index);

// Low-level mouse hooks (WH_MOUSE_LL only, desktop-wide: `module` null and `thread_id` 0). The hook is called
// on the thread that installed it, newest hook first; each passes the event on with CallNextHookEx.
HHOOK SetWindowsHookEx(int id_hook, HOOKPROC procedure, void* module, DWORD thread_id);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM w, LPARAM l);

}  // namespace win
