#pragma once

// The records behind the window handles, shared by the parts of the simulation (windows, taskbar, test
// controls). Internal to engine/win.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"
#include "engine/win/win_types.h"

namespace win::internal {

struct Subclass {
  SUBCLASSPROC procedure;
  UINT_PTR id;
  DWORD_PTR reference_data;
};

struct WindowRecord {
  HWND handle = nullptr;
  std::string class_name;
  WNDPROC procedure = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;
  bool message_only = false;
  RECT rect;
  RECT client;  // from (0, 0)
  RECT normal_rect;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  // Whether a minimized window returns maximized.
  bool restore_to_maximized = false;
  bool enabled = true;
  bool destroying = false;
  LONG_PTR user_data = 0;
  std::string text;
  std::vector<Subclass> subclasses;  // oldest first
  std::map<UINT, UINT> system_menu;  // item -> MF_GRAYED | MF_DISABLED bits
  scoped_refptr<base::SingleThreadTaskRunner> task_runner;
};

// Null for an invalid or destroyed handle.
WindowRecord* FindWindow(HWND handle);
// Every live window, in creation order.
std::vector<HWND> AllWindows();
bool IsTopLevel(const WindowRecord& record);

}  // namespace win::internal
