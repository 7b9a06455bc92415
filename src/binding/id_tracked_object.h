#pragma once

// A native object with a numeric id, for classes whose owner keeps an id -> wrapper map and whose engine
// object must lead back to the wrapper (the top-level window and its native window). Registered for exit
// cleanup like every object that must not outlive the script environment.

#include <cstdint>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"
#include "src/binding/exit_cleanup_registry.h"

namespace binding {

class IdTrackedObjectBase : public ExitCleanupRegistry {
 public:
  ~IdTrackedObjectBase() override;

  // 0 until the owner assigns one.
  int32_t id() const { return id_; }
  void set_id(int32_t id) { id_ = id; }

  // A closure that deletes this object when run while it still lives, and does nothing afterwards.
  base::OnceClosure GetDestroyClosure();

  // Leaves a record of the current id on `engine_object`, replacing an earlier one.
  void AttachAsUserData(base::SupportsUserData* engine_object);
  // The id recorded on `engine_object` when the record was attached; 0 for null or an object without one.
  static int32_t GetIdFromWrappedClass(const base::SupportsUserData* engine_object);

 protected:
  IdTrackedObjectBase();

 private:
  int32_t id_ = 0;
  base::WeakPtrFactory<IdTrackedObjectBase> weak_factory_{this};
};

}  // namespace binding
