#include "src/runtime/builtin_module_registration.h"

#include <cstring>

#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"
#include "src/runtime/process_type.h"

namespace runtime {

namespace {

std::vector<BuiltinModuleList>& HandedInLists() {
  static base::NoDestructor<std::vector<BuiltinModuleList>> lists;
  return *lists;
}

std::vector<node::node_module*>& RegisteredRecords() {
  static base::NoDestructor<std::vector<node::node_module*>> records;
  return *records;
}

bool g_registration_started = false;

// Put into a record's link before it is handed over. The registry links a record into its list, overwriting
// the link, only before its process-wide initialisation; afterwards it keeps the record aside as a native addon
// being loaded and leaves the link alone.
node::node_module g_not_linked_marker{};

void RegisterGroup(ModuleGroup group) {
  for (BuiltinModuleList list : HandedInLists()) {
    for (BuiltinModule& module : list) {
      if (HasGroup(module.groups, group)) RegisterModuleRecord(&module.record);
    }
  }
}

}  // namespace

void AddBuiltinModuleList(BuiltinModuleList list) {
  DCHECK_ON_MAIN_THREAD();
  CHECK(!g_registration_started) << "a list of built-in modules was handed in after the modules were registered";
  HandedInLists().push_back(list);
}

void RegisterModuleRecord(node::node_module* record) {
  std::vector<node::node_module*>& registered = RegisteredRecords();
  for (const node::node_module* earlier : registered) {
    // A record linked twice would make the registry's list a cycle.
    CHECK(earlier != record && std::strcmp(earlier->nm_modname, record->nm_modname) != 0)
        << "the built-in module \"" << record->nm_modname << "\" is registered twice";
  }
  record->nm_link = &g_not_linked_marker;
  node_module_register(record);
  CHECK(record->nm_link != &g_not_linked_marker)
      << "the built-in module \"" << record->nm_modname
      << "\" was registered after node::InitializeOncePerProcess, so scripts cannot load it";
  registered.push_back(record);
}

void RegisterBuiltinModules() {
  g_registration_started = true;
  // Four tests, not a choice: the process-type tests exclude each other, so at most one of the browser, renderer
  // and utility groups is registered, always around the common group.
  if (IsBrowserProcess()) RegisterGroup(ModuleGroup::kBrowser);
  RegisterGroup(ModuleGroup::kCommon);
  if (IsRendererProcess()) RegisterGroup(ModuleGroup::kRenderer);
  if (IsUtilityProcess()) RegisterGroup(ModuleGroup::kUtility);
}

const node::node_module* FindRegisteredModule(std::string_view name) {
  for (const node::node_module* record : RegisteredRecords()) {
    if (name == record->nm_modname) return record;
  }
  return nullptr;
}

std::vector<std::string> RegisteredModuleNames() {
  std::vector<std::string> names;
  for (const node::node_module* record : RegisteredRecords()) names.push_back(record->nm_modname);
  return names;
}

}  // namespace runtime
