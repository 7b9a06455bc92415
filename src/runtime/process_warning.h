#pragma once

// Process warnings raised by native code, delivered the way the script runtime delivers its own: through the
// process object's "emitWarning" method, so scripts see them on process.on('warning') and can replace them.

#include <node.h>

#include <string_view>

namespace runtime {

// Calls process.emitWarning(message, type, "") of `environment`, which must be the environment of the
// current context (callers get it from binding::CurrentEnvironment). Nothing happens when the process object
// has no callable "emitWarning" of its own; what the method returns or throws is ignored.
void EmitProcessWarning(node::Environment* environment, std::string_view message, std::string_view type);

}  // namespace runtime
