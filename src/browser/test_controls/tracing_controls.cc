#include "src/browser/test_controls/tracing_controls.h"

#include "engine/content/browser/tracing_controller.h"
#include "src/binding/module_exports.h"

namespace test_controls {

namespace {

// Until called again: the controller refuses the starts, respectively the stops, it would accept.
void SetTracingRefusals(bool refuse_start, bool refuse_stop) {
  content::TracingController::GetInstance()->SetRefusalsForTesting(refuse_start, refuse_stop);
}

}  // namespace

void AddTracingControls(binding::ModuleExports& members) {
  members.SetMethod("setTracingRefusals", &SetTracingRefusals);
}

}  // namespace test_controls
