#pragma once

// The test-only module of the main process: its one export, `controls`, is require('kestrane').testControls, what
// script tests use to drive the runtime's inner parts. Each area of controls lives in a file of its own in this
// folder (<area>_controls.{h,cc}) with one function, Add<Area>Controls(binding::ModuleExports& members), that adds
// its members to that object; the module's initialiser calls each of them once.

#include <v8.h>

namespace test_controls {

void InitializeTestControlsModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context, void* priv);

}  // namespace test_controls
