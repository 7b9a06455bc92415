/*
 * Keeps a sorted list of active blockers and turns it into the state of one wake lock. Start and
 * Stop edit the list and then call UpdateWakeLock, which works out the kind needed and sends only
 * the messages that change something. GetWakeLock connects on first use, through the binder passed
 * to Create. No answer is read back, so current_lock_type_ and wake_lock_active_ record what was
 * last sent and must change together with those calls.
 */
#include "src/browser/system/api/power_save_blocker.h"

#include <algorithm>
#include <array>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback_helpers.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/device/device_service.h"
#include "src/binding/function_template.h"
#include "src/binding/lookup_enum_by_name.h"
#include "src/binding/module_exports.h"
#include "src/browser/browser_process_object.h"

namespace binding {

// Lets Start take its type as an enum while scripts pass a name.
template <>
struct Converter<device::WakeLockType> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, device::WakeLockType* out) {
    // The entries must stay in name order, which the assertion below enforces at compile time:
    // "prevent-app-suspension" comes before "prevent-display-sleep". A new type has to go in at
    // its sorted place.
    static constexpr std::array<EnumNameEntry, 2> kTypes{{
        EnumName(api::kPreventAppSuspensionName, static_cast<int32_t>(device::WakeLockType::kPreventAppSuspension)),
        EnumName(api::kPreventDisplaySleepName, static_cast<int32_t>(device::WakeLockType::kPreventDisplaySleep)),
    }};
    static_assert(IsSortedByName(kTypes));
    return LookupEnumByName(isolate, value, kTypes, out);
  }
};

}  // namespace binding

namespace api {

namespace {

// Shared by every blocker object in the process, so an id handed out by one object is never found
// in the list of another.
int32_t g_next_blocker_id = 0;

// The root object's device service, while it lives.
void BindToProcessDeviceService(base::WeakPtr<browser::BrowserProcessObject> process_object,
                                ipc::PendingReceiver<device::WakeLockProvider> receiver) {
  // If the root object is gone, the receiver is dropped and no provider is bound.
  if (process_object) process_object->device_service()->BindWakeLockProvider(std::move(receiver));
}

}  // namespace

gin::WrapperInfo PowerSaveBlocker::kWrapperInfo;

// static
PowerSaveBlocker* PowerSaveBlocker::Create(v8::Isolate* isolate, ProviderBinder bind_provider) {
  auto* blocker = new PowerSaveBlocker(std::move(bind_provider));
  v8::Local<v8::Object> wrapper;
  // Until a wrapper exists nothing else owns the object, so a failure deletes it here.
  if (!blocker->GetWrapper(isolate).ToLocal(&wrapper)) {
    delete blocker;
    return nullptr;
  }
  return blocker;
}

PowerSaveBlocker::PowerSaveBlocker(ProviderBinder bind_provider) : bind_provider_(std::move(bind_provider)) {
  DCHECK_ON_MAIN_THREAD();
}

// Dropping the remote releases the lock; no cancel is sent.
PowerSaveBlocker::~PowerSaveBlocker() = default;

// Gives the first entry whose id is not below the one asked for, which need not be a match. With
// ids 0, 2 and 5, asking for 3 gives the entry 5 and asking for 6 gives the end, so callers must
// check both the end and the id.
std::vector<PowerSaveBlocker::Blocker>::iterator PowerSaveBlocker::Find(int32_t id) {
  return std::lower_bound(blockers_.begin(), blockers_.end(), id,
                          [](const Blocker& blocker, int32_t key) { return blocker.first < key; });
}

std::vector<PowerSaveBlocker::Blocker>::const_iterator PowerSaveBlocker::Find(int32_t id) const {
  return std::lower_bound(blockers_.begin(), blockers_.end(), id,
                          [](const Blocker& blocker, int32_t key) { return blocker.first < key; });
}

int32_t PowerSaveBlocker::Start(device::WakeLockType type) {
  const int32_t id = g_next_blocker_id;
  auto place = Find(id);
  if (place != blockers_.end() && place->first == id) {
    place->second = type;
  } else {
    // Ids grow with each start, so the place is the end of the list, and inserting there keeps the
    // order the binary search relies on.
    blockers_.insert(place, Blocker(id, type));
  }
  UpdateWakeLock();
  ++g_next_blocker_id;
  return id;
}

bool PowerSaveBlocker::Stop(int32_t id) {
  auto place = Find(id);
  const bool found = place != blockers_.end() && place->first == id;
  if (found) blockers_.erase(place);
  // Runs for an unknown id too, but then the list is unchanged and nothing is sent. Stopping the
  // same id twice returns true, then false.
  UpdateWakeLock();
  return found;
}

bool PowerSaveBlocker::IsStarted(int32_t id) const {
  auto place = Find(id);
  return place != blockers_.end() && place->first == id;
}

void PowerSaveBlocker::UpdateWakeLock() {
  if (blockers_.empty()) {
    // Without this test, stopping an unknown id on a fresh object would open a pipe only to cancel
    // a lock never requested. The type is left as it was, so the next start compares against what
    // the service last heard.
    if (wake_lock_active_) {
      GetWakeLock()->CancelWakeLock();
      wake_lock_active_ = false;
    }
    return;
  }
  // With an app blocker 0 and a display blocker 1 the display kind is sent; stopping 1 changes the
  // type back to app suspension, and stopping 0 then cancels the lock.
  const bool display_asked = std::any_of(blockers_.begin(), blockers_.end(), [](const Blocker& blocker) {
    return blocker.second == device::WakeLockType::kPreventDisplaySleep;
  });
  const device::WakeLockType type =
      display_asked ? device::WakeLockType::kPreventDisplaySleep : device::WakeLockType::kPreventAppSuspension;
  // The type first, so that the first request already holds the right kind.
  if (type != current_lock_type_) {
    GetWakeLock()->ChangeType(type, base::DoNothing());
    current_lock_type_ = type;
  }
  // A second blocker finds the flag set and sends no second request, so the single cancel above
  // matches a single request.
  if (!wake_lock_active_) {
    GetWakeLock()->RequestWakeLock();
    wake_lock_active_ = true;
  }
}

device::WakeLock* PowerSaveBlocker::GetWakeLock() {
  if (!wake_lock_.is_bound()) {
    ipc::Remote<device::WakeLockProvider> provider;
    bind_provider_.Run(provider.BindNewPipeAndPassReceiver());
    // The type given here must equal the initial value of current_lock_type_; otherwise
    // UpdateWakeLock could take the type for already set and skip a needed change. The provider's
    // remote ends with this block, while wake_lock_ keeps its own pipe.
    provider->GetWakeLockWithoutContext(device::WakeLockType::kPreventAppSuspension, device::WakeLockReason::kOther,
                                        kWakeLockDescription, wake_lock_.BindNewPipeAndPassReceiver());
  }
  return wake_lock_.get();
}

gin::ObjectTemplateBuilder PowerSaveBlocker::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return gin::ObjectTemplateBuilder(isolate, GetTypeName())
      .SetMethod("start", binding::CreateMemberFunctionTemplate(isolate, &PowerSaveBlocker::Start, GetTypeName()))
      .SetMethod("stop", binding::CreateMemberFunctionTemplate(isolate, &PowerSaveBlocker::Stop, GetTypeName()))
      .SetMethod("isStarted",
                 binding::CreateMemberFunctionTemplate(isolate, &PowerSaveBlocker::IsStarted, GetTypeName()));
}

void InitializePowerSaveBlockerModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                      v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  // Create opens no scope of its own, so its wrapper handle lands in this one and keeps the new
  // object from being collected before it is exported.
  v8::HandleScope handle_scope(isolate);
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  // The root object must exist when the module loads; afterwards the binder holds it only weakly.
  CHECK(process_object) << "the power-save blocker needs the main process's root object";
  PowerSaveBlocker* blocker =
      PowerSaveBlocker::Create(isolate, base::BindRepeating(&BindToProcessDeviceService, process_object->GetWeakPtr()));
  v8::Local<v8::Object> wrapper;
  CHECK(blocker && blocker->GetWrapper(isolate).ToLocal(&wrapper)) << "the power-save blocker has no wrapper";
  binding::ModuleExports(exports, context).Set(kPowerSaveBlockerExportName, wrapper.As<v8::Value>());
}

}  // namespace api
