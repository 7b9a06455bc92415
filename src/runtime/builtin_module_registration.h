#pragma once

// The runtime's built-in script modules and which process types may load them.
//
// Each module is a linked binding of the script runtime: its record (name and initialiser) is handed to the
// script runtime's registry once per process, before node::InitializeOncePerProcess, and from then on every
// environment of the process can load it:
//
//   const util = process._linkedBinding('kestrane_v8_util');   // throws when the record was not registered here
//
// runtime::RegisterBuiltinModules registers the records of this process's type; a process never registers the
// records of a module it may not load, so, for instance, renderer and utility processes cannot load the main
// process's modules. Each module's unit defines its record and its ModuleRegistrationStub specialisation.

#include <node.h>

#include <string>
#include <vector>

namespace runtime {

enum class BuiltinModule {
  kApp,
  kEventEmitter,
  kArchive,
  kFeatures,
  kScriptEngineUtil,
};

// A record as the registry keeps it: static, writable (the registry links records through it), handed over by
// address and never copied.
constexpr node::node_module MakeModuleRecord(const char* name, node::addon_context_register_func initializer) {
  return node::node_module{
      .nm_version = NODE_MODULE_VERSION,
      .nm_flags = node::ModuleFlags::kLinked,
      .nm_dso_handle = nullptr,
      .nm_filename = name,
      .nm_register_func = nullptr,
      .nm_context_register_func = initializer,
      .nm_modname = name,
      .nm_priv = nullptr,
      .nm_link = nullptr,
  };
}

// Hands `record` to the script runtime's registry. Stops the process when a record or a module name is
// registered twice, or when the script runtime has already been initialised (it would no longer link it).
void RegisterModuleRecord(node::node_module* record);

// Registers its module's record. One per module, defined in the module's unit.
template <BuiltinModule kModule>
void ModuleRegistrationStub();
template <>
void ModuleRegistrationStub<BuiltinModule::kApp>();
template <>
void ModuleRegistrationStub<BuiltinModule::kEventEmitter>();
template <>
void ModuleRegistrationStub<BuiltinModule::kArchive>();
template <>
void ModuleRegistrationStub<BuiltinModule::kFeatures>();
template <>
void ModuleRegistrationStub<BuiltinModule::kScriptEngineUtil>();

// Registers the records of every module this process's type may load, in a fixed order: the main process's own
// modules (only in the main process), the modules of every process, the renderer's own (only in renderers), the
// utility process's (only in utility processes). Call once per process, before node::InitializeOncePerProcess.
void RegisterBuiltinModules();

// The names of the records registered in this process, in the order they were registered.
std::vector<std::string> RegisteredModuleNames();

}  // namespace runtime
