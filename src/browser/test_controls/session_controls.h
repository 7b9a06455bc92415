#pragma once

// Test controls of sessions: the profile's services asking the session's handlers as they will (each control
// runs the installed handler at once), the network context's record of what it was told, and a journal of the
// shutdown steps.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddSessionControls(binding::ModuleExports& members);

}  // namespace test_controls
