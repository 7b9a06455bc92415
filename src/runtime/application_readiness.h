#pragma once

// Whether the main process's application object exists and has finished launching, for the floors below the
// application layer (the process object's memory report, native images, the clipboard's picture read). The
// application object installs the query while it lives; without one (the plain script-runtime road, renderer
// and utility processes) there is no application object, and it is never ready.
//
// Main thread only.

namespace runtime {

using ApplicationReadyQuery = bool (*)();

// Replaces the query; null removes it.
void SetApplicationReadyQuery(ApplicationReadyQuery query);

bool HasApplicationObject();
bool IsApplicationReady();

}  // namespace runtime
