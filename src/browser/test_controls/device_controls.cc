/*
 * Shows scripts the device service's wake locks and its journal of calls. Both functions fetch the
 * service from the main process's root object at the time of the call and keep nothing themselves,
 * so the results reflect only what the service has processed by then.
 */
#include "src/browser/test_controls/device_controls.h"

#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "engine/device/device_service.h"
#include "src/binding/dictionary.h"
#include "src/browser/browser_process_object.h"

namespace test_controls {

namespace {

device::DeviceService* ProcessDeviceService() {
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  // The root object must exist before either control is called; the message names the cause where
  // a null pointer would only crash.
  CHECK(process_object) << "the device controls need the main process's root object";
  return process_object->device_service();
}

v8::Local<v8::Value> GetWakeLocks(v8::Isolate* isolate) {
  // A snapshot, so the length and the entries agree while the array is filled.
  const std::vector<device::WakeLockState> locks = ProcessDeviceService()->GetWakeLocks();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> list = v8::Array::New(isolate, static_cast<int>(locks.size()));
  for (size_t i = 0; i < locks.size(); ++i) {
    binding::Dictionary lock = binding::Dictionary::CreateEmpty(isolate);
    lock.Set("type", static_cast<int32_t>(locks[i].type));
    lock.Set("description", locks[i].description);
    lock.Set("requested", locks[i].requested);
    // Storing into a fresh array is expected to succeed, so a failure ends the process and no list
    // with gaps is returned.
    CHECK(list->Set(context, static_cast<uint32_t>(i), lock.GetHandle()).FromMaybe(false));
  }
  return list;
}

std::vector<std::string> TakeWakeLockJournal() { return ProcessDeviceService()->TakeWakeLockJournal(); }

}  // namespace

void AddDeviceControls(binding::ModuleExports& members) {
  members.SetMethod("getWakeLocks", &GetWakeLocks).SetMethod("takeWakeLockJournal", &TakeWakeLockJournal);
}

}  // namespace test_controls
