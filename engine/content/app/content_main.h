#pragma once

// The engine's main function: drives the main delegate through start-up (content_main_delegate.h has the
// order) and runs the process type's main. Returns the process's exit code. The process command line must
// be set up (base::CommandLine::Init); its "type" switch names the process type, none for the main process.
//
// Main thread, once per process (tests may run it again once the previous run has returned).

#include "engine/content/app/content_main_params.h"

namespace content {

int ContentMain(ContentMainParams params);

}  // namespace content
