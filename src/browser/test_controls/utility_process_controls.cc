/*
 * Lets a script test look at the network observer of a utility process, as a plain record or null.
 */
#include "src/browser/test_controls/utility_process_controls.h"

#include <utility>

#include "engine/base/values/values.h"
#include "engine/gin/converter.h"
#include "src/binding/value_converter.h"
#include "src/browser/net/script_request_network_observer.h"
#include "src/browser/utility/api/utility_process.h"

namespace test_controls {
namespace {

// Null too for anything that is not a utility-process object.
base::Value UtilityNetworkObserver(v8::Isolate* isolate, v8::Local<v8::Value> object) {
  api::UtilityProcess* process = nullptr;
  if (!gin::ConvertFromV8(isolate, object, &process)) return base::Value();
  const browser::ScriptRequestNetworkObserver* observer = process->network_observer();
  // UtilityProcess makes an observer only when the child's auth requests go through the main
  // process.
  if (!observer) return base::Value();
  base::Value::Dict record;
  // OnProcessLaunched sets this id after the stdout and stderr events and before the spawn event,
  // so a spawn listener already reads the child's.
  record.Set("processId", observer->process_id());
  record.Set("endpoints", static_cast<int>(observer->endpoint_count()));
  return base::Value(std::move(record));
}

}  // namespace

void AddUtilityProcessControls(binding::ModuleExports& members) {
  members.SetMethod("utilityNetworkObserver", &UtilityNetworkObserver);
}

}  // namespace test_controls
