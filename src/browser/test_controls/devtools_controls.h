#pragma once

// Test controls of developer tools: the agents of workers (the engine runs none of its own), what a page's front
// end was told and reported, the front end's requests, and the answers of the simulated system's file dialogs.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddDevToolsControls(binding::ModuleExports& members);

}  // namespace test_controls
