#pragma once

// Test controls of tracing: make the engine's tracing controller refuse starts or stops.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddTracingControls(binding::ModuleExports& members);

}  // namespace test_controls
