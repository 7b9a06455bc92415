#include "src/runtime/builtin_module_registration.h"

#include <cstring>

#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "src/binding/event_emitter_module.h"
#include "src/runtime/process_type.h"

namespace runtime {

namespace {

enum class ModuleGroup { kBrowser, kCommon, kRenderer, kUtility };

struct ModuleRegistration {
  ModuleGroup group;
  void (*stub)();
};

// In registration order within each group. A module that several process types may load, but not all, has a row
// in each of their groups; no process runs two of those groups.
constexpr ModuleRegistration kRegistrations[] = {
    {ModuleGroup::kBrowser, &ModuleRegistrationStub<BuiltinModule::kApp>},
    {ModuleGroup::kBrowser, &ModuleRegistrationStub<BuiltinModule::kEventEmitter>},
    {ModuleGroup::kCommon, &ModuleRegistrationStub<BuiltinModule::kArchive>},
    {ModuleGroup::kCommon, &ModuleRegistrationStub<BuiltinModule::kFeatures>},
    {ModuleGroup::kCommon, &ModuleRegistrationStub<BuiltinModule::kScriptEngineUtil>},
    {ModuleGroup::kUtility, &ModuleRegistrationStub<BuiltinModule::kEventEmitter>},
};

void RegisterGroup(ModuleGroup group) {
  for (const ModuleRegistration& registration : kRegistrations) {
    if (registration.group == group) registration.stub();
  }
}

std::vector<node::node_module*>& RegisteredRecords() {
  static base::NoDestructor<std::vector<node::node_module*>> records;
  return *records;
}

// Put into a record's link before it is handed over. The registry links a record into its list, overwriting
// the link, only before its process-wide initialisation; afterwards it keeps the record aside as a native addon
// being loaded and leaves the link alone.
node::node_module g_not_linked_marker{};

void InitializeEventEmitterModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context, void* /*priv*/) {
  binding::InitializeEventEmitterModule(exports, module, context);
}

// The event-emitter module's unit makes the module a linked binding of single environments; its record for
// the whole process lives here.
node::node_module g_event_emitter_record =
    MakeModuleRecord(binding::kEventEmitterModuleName, &InitializeEventEmitterModule);

}  // namespace

template <>
void ModuleRegistrationStub<BuiltinModule::kEventEmitter>() {
  RegisterModuleRecord(&g_event_emitter_record);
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
  // Four tests, not a choice: the process-type tests exclude each other, so at most one of the browser, renderer
  // and utility groups is registered, always around the common group.
  if (IsBrowserProcess()) RegisterGroup(ModuleGroup::kBrowser);
  RegisterGroup(ModuleGroup::kCommon);
  if (IsRendererProcess()) RegisterGroup(ModuleGroup::kRenderer);
  if (IsUtilityProcess()) RegisterGroup(ModuleGroup::kUtility);
}

std::vector<std::string> RegisteredModuleNames() {
  std::vector<std::string> names;
  for (const node::node_module* record : RegisteredRecords()) names.push_back(record->nm_modname);
  return names;
}

}  // namespace runtime
