/*
 * Answers system queries from one process-wide state that the internal functions at the end can
 * change. Mutex names are counted by open handle, apart from the names said to belong to other
 * programs. Mouse hooks form a chain kept oldest first: an event goes to the newest hook on its
 * own thread, and reaches an older one only when a procedure calls CallNextHookEx.
 */
#include "engine/win/system.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/task_runner.h"
#include "engine/win/system_internal.h"
#include "engine/win/window.h"

namespace win {
namespace {

struct Hook {
  HHOOK handle;
  HOOKPROC procedure;
  scoped_refptr<base::SingleThreadTaskRunner> task_runner;
};

struct SystemState {
  std::map<std::string, UINT> registered_messages;
  std::set<std::string> external_mutexes;
  std::map<std::string, int> own_mutex_handles;  // name -> open handles
  std::map<uintptr_t, std::string> handles;      // handle value -> mutex name
  uintptr_t next_handle = 0x100;
  std::set<std::string> loaded_modules;
  std::vector<Hook> hooks;  // oldest first
  uintptr_t next_hook = 0x2000;
};

SystemState& GetSystemState() {
  static base::NoDestructor<SystemState> state;
  return *state;
}

// The hook before `hook` in calling order (the next older one); null at the end of the chain.
const Hook* NextHook(HHOOK hook) {
  // For hooks [A, B, C], the handle of C gives B and the handle of A gives null. A handle that is
  // no longer in the list also gives null, which ends the chain.
  const std::vector<Hook>& hooks = GetSystemState().hooks;
  for (size_t i = hooks.size(); i > 0; --i) {
    if (hooks[i - 1].handle == hook) return i > 1 ? &hooks[i - 2] : nullptr;
  }
  return nullptr;
}

LRESULT RunHook(const Hook& hook, int code, WPARAM w, LPARAM l) { return hook.procedure(code, w, l); }

}  // namespace

UINT RegisterWindowMessage(const char* name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& messages = GetSystemState().registered_messages;
  const auto [entry, added] = messages.emplace(name, 0);
  // The size already counts the new entry, so the first name gets 0xC000 and the second 0xC001.
  // Names are never removed, which keeps the numbers distinct.
  if (added) entry->second = static_cast<UINT>(0xC000 + messages.size() - 1);
  return entry->second;
}

HANDLE CreateMutex(void*, BOOL, const char* name) {
  SystemState& state = GetSystemState();
  const std::string key = name ? name : "";
  // Has to be worked out before the count below goes up, or every named mutex would seem to exist
  // already. Unnamed mutexes are never shared and are not counted.
  const bool existed = !key.empty() && (state.external_mutexes.count(key) || state.own_mutex_handles[key] > 0);
  if (!key.empty()) ++state.own_mutex_handles[key];
  const uintptr_t value = state.next_handle;
  state.next_handle += 4;
  state.handles[value] = key;
  // Set on success as well, so that an older error is not mistaken for an existing mutex. Creating
  // a twice gives two different handles, and only the second call reports ERROR_ALREADY_EXISTS.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(value);
}

BOOL CloseHandle(HANDLE handle) {
  SystemState& state = GetSystemState();
  const auto found = state.handles.find(reinterpret_cast<uintptr_t>(handle));
  if (found == state.handles.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With two handles open, the first close leaves a count of 1 and the name still exists; the
  // second removes it. The name is read from the handle's entry, so that entry must be erased
  // last.
  if (!found->second.empty() && --state.own_mutex_handles[found->second] == 0)
    state.own_mutex_handles.erase(found->second);
  state.handles.erase(found);
  return 1;
}

BOOL GetModuleHandleEx(DWORD, const char* module_name, void** module) {
  const bool loaded = module_name && GetSystemState().loaded_modules.count(module_name);
  // Every loaded module gets the same non-null value, which therefore tells only that it is
  // loaded. The flags are ignored.
  if (module) *module = loaded ? reinterpret_cast<void*>(0x400000) : nullptr;
  if (!loaded) SetLastError(ERROR_MOD_NOT_FOUND);
  return loaded;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON:
      return 32;
    case SM_CXSMICON:
      return 16;
    default:
      return 0;
  }
}

HHOOK SetWindowsHookEx(int id_hook, HOOKPROC procedure, void* module, DWORD thread_id) {
  // The calling thread needs a default task runner, because events raised on other threads are
  // posted to it.
  if (id_hook != WH_MOUSE_LL || !procedure || module || thread_id != 0 ||
      !base::SingleThreadTaskRunner::CurrentDefaultHandle::IsSet()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SystemState& state = GetSystemState();
  const HHOOK handle = reinterpret_cast<HHOOK>(state.next_hook);
  state.next_hook += 4;
  state.hooks.push_back({handle, procedure, base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()});
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto& hooks = GetSystemState().hooks;
  const auto found = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& entry) { return entry.handle == hook; });
  if (found == hooks.end()) return 0;
  hooks.erase(found);
  return 1;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM w, LPARAM l) {
  const Hook* next = NextHook(hook);
  return next ? RunHook(*next, code, w, l) : 0;
}

namespace internal {

void AddExternalMutex(const std::string& name) { GetSystemState().external_mutexes.insert(name); }
void RemoveExternalMutex(const std::string& name) { GetSystemState().external_mutexes.erase(name); }
void AddLoadedModule(const std::string& name) { GetSystemState().loaded_modules.insert(name); }
void RemoveLoadedModule(const std::string& name) { GetSystemState().loaded_modules.erase(name); }
size_t HookCount() { return GetSystemState().hooks.size(); }

void DeliverLowLevelMouseEvent(UINT message, const POINT& point) {
  const std::vector<Hook>& hooks = GetSystemState().hooks;
  if (hooks.empty()) return;
  // A copy, so the handle and task runner do not depend on the list staying unchanged.
  const Hook newest = hooks.back();
  const auto deliver = [](HHOOK handle, UINT message, POINT point) {
    // The hook is looked up again at delivery, so one removed after the event was posted is not
    // called.
    for (const Hook& hook : GetSystemState().hooks) {
      if (hook.handle != handle) continue;
      MSLLHOOKSTRUCT event;
      event.pt = point;
      RunHook(hook, HC_ACTION, message, reinterpret_cast<LPARAM>(&event));
      // Leaving at once matters: the procedure may have added or removed hooks, which would
      // invalidate this loop.
      return;
    }
  };
  // The system calls a low-level hook on the thread that installed it.
  if (newest.task_runner->BelongsToCurrentThread()) {
    deliver(newest.handle, message, point);
  } else {
    newest.task_runner->PostTask(base::BindOnce(deliver, newest.handle, message, point));
  }
}

}  // namespace internal

}  // namespace win
