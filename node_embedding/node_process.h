#pragma once

// One Node/V8 initialisation for a whole test or tool process, through Node's public embedding API.

#include <node.h>

#include <string>
#include <vector>

namespace node_embedding {

// Initialises Node, V8 and the platform once; `argv0` names the process in Node's argument list. Extra
// V8/Node flags (for example "--expose-gc") may be given. Stops the process when Node refuses to start.
void InitializeNodeProcess(const std::string& argv0, const std::vector<std::string>& node_flags = {});
void ShutdownNodeProcess();

node::MultiIsolatePlatform* NodePlatform();

}  // namespace node_embedding
