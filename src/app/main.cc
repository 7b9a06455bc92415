// The kestrane executable. Every process of the runtime runs it; the entry picks the road.
#include <uv.h>

#include "build_fuses.h"
#include "src/app/prebuilt_code_caches.h"
#include "src/app/process_entry.h"

int main(int argc, char** argv) {
  // The event loop library keeps the arguments' memory for the process title (process.title, --title) and
  // hands back a copy of them to use instead.
  argv = uv_setup_args(argc, argv);
  return app::ProcessEntry(
      argc, argv, fuses::kRunAsScriptRuntime,
      {.engine_first = app::EngineFirstCodeCaches(), .script_runtime_first = app::ScriptRuntimeFirstCodeCaches()});
}
