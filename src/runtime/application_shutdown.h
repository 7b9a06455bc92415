#pragma once

// Whether the main process's application has shut down, for the runtime core below it: the start-up spin of
// the event loop ends once it has (a script that quits while its main script loads). The application layer
// tells the core how to ask; until it does, the answer is no.
//
// Main thread only.

namespace runtime {

using ApplicationShutDownQuery = bool (*)();

// Replaces the query; null removes it.
void SetApplicationShutDownQuery(ApplicationShutDownQuery query);

bool HasApplicationShutDown();

}  // namespace runtime
