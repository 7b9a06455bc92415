#pragma once

// Test controls of renderers that hang: how long a renderer may leave its input unanswered before its page
// hears that it stopped responding.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddRendererHangControls(binding::ModuleExports& members);

}  // namespace test_controls
