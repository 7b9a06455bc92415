#include "src/binding/id_tracked_object.h"

#include <memory>

#include "engine/base/functional/bind.h"

namespace binding {

namespace {

// The user-data key of the id record, the same for every id-tracked class.
constexpr int kIdRecordKey = 0;

class IdRecord : public base::SupportsUserData::Data {
 public:
  explicit IdRecord(int32_t id) : id_(id) {}
  int32_t id() const { return id_; }

 private:
  const int32_t id_;
};

void DeleteIfAlive(base::WeakPtr<IdTrackedObjectBase> object) { delete object.get(); }

}  // namespace

IdTrackedObjectBase::IdTrackedObjectBase() = default;

IdTrackedObjectBase::~IdTrackedObjectBase() {
  // Before the object leaves the exit-cleanup list, so no closure can reach a half-destroyed object.
  weak_factory_.InvalidateWeakPtrs();
}

base::OnceClosure IdTrackedObjectBase::GetDestroyClosure() {
  return base::BindOnce(&DeleteIfAlive, weak_factory_.GetWeakPtr());
}

void IdTrackedObjectBase::AttachAsUserData(base::SupportsUserData* engine_object) {
  engine_object->SetUserData(&kIdRecordKey, std::make_unique<IdRecord>(id_));
}

int32_t IdTrackedObjectBase::GetIdFromWrappedClass(const base::SupportsUserData* engine_object) {
  if (!engine_object) return 0;
  auto* record = static_cast<const IdRecord*>(engine_object->GetUserData(&kIdRecordKey));
  return record ? record->id() : 0;
}

}  // namespace binding
