#pragma once

// What the test controls change in the simulated system. Internal to engine/win.

#include <cstddef>
#include <string>

#include "engine/win/win_types.h"

namespace win::internal {

void AddExternalMutex(const std::string& name);
void RemoveExternalMutex(const std::string& name);
void AddLoadedModule(const std::string& name);
void RemoveLoadedModule(const std::string& name);
size_t HookCount();
// Runs the low-level mouse hooks for one event at a screen point.
void DeliverLowLevelMouseEvent(UINT message, const POINT& point);

}  // namespace win::internal
