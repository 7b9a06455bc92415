#pragma once

// The mechanism by which the runtime's built-in script modules reach the script runtime; the modules themselves
// belong to the areas above the runtime, each of which keeps one list of its own (see
// builtin_module_list_definition.inc for the list's form).
//
// Each module is a linked binding of the script runtime: its record (name and initialiser) is handed to the
// script runtime's registry once per process, before node::InitializeOncePerProcess, and from then on every
// environment of the process can load it:
//
//   const util = process._linkedBinding('kestrane_v8_util');   // throws when the record was not registered here
//
// The executable's entry hands the areas' lists in (AddBuiltinModuleList), then runtime::RegisterBuiltinModules
// registers the records of this process's type, by group: the main process's group (only in the main process),
// the group of every process, the renderer's (only in renderers), the utility process's (only in utility
// processes). Within a group, the lists go in the order they were handed in, and each list in its own order. A
// process never registers the records of a module it may not load, so, for instance, renderer and utility
// processes cannot load the main process's modules.

#include <node.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// The groups a module is registered in, combined with |. A module that several process types may load, but not
// all, names each of their groups; no process registers two of those groups.
enum class ModuleGroup : uint8_t {
  kBrowser = 1 << 0,
  kCommon = 1 << 1,
  kRenderer = 1 << 2,
  kUtility = 1 << 3,
};

constexpr ModuleGroup operator|(ModuleGroup a, ModuleGroup b) {
  return static_cast<ModuleGroup>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

constexpr bool HasGroup(ModuleGroup groups, ModuleGroup group) {
  return (static_cast<uint8_t>(groups) & static_cast<uint8_t>(group)) != 0;
}

// What a module's initialiser is: it sets the module's exports on `exports` when a script first loads it.
using ModuleInitializer = void(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                               v8::Local<v8::Context> context, void* priv);

// A record as the registry keeps it: static, writable (the registry links records through it), handed over by
// address and never copied.
constexpr node::node_module MakeModuleRecord(const char* name, ModuleInitializer* initializer) {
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

// One line of an area's list: the module's record and the groups it is registered in.
struct BuiltinModule {
  node::node_module record;
  ModuleGroup groups;
};

// An area's list. It lives for the whole process: the registry keeps pointers to its records.
using BuiltinModuleList = std::span<BuiltinModule>;

// Hands in an area's list. Stops the process when modules have already been registered (the list would never
// be). Main thread only, before RegisterBuiltinModules.
void AddBuiltinModuleList(BuiltinModuleList list);

// Hands `record` to the script runtime's registry. Stops the process when a record or a module name is
// registered twice, or when the script runtime has already been initialised (it would no longer link it).
void RegisterModuleRecord(node::node_module* record);

// Registers the records of every module this process's type may load, from the lists handed in (see above).
// Call once per process, before node::InitializeOncePerProcess.
void RegisterBuiltinModules();

// The record registered in this process under `name`, or null (for a process without the script runtime's
// environments, whose scripts reach the modules through the runtime's own loader).
const node::node_module* FindRegisteredModule(std::string_view name);

// The names of the records registered in this process, in the order they were registered.
std::vector<std::string> RegisteredModuleNames();

}  // namespace runtime
