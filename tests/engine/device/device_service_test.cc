/*
 * Drives wake locks through their IPC remotes and checks the journal the service keeps of them,
 * along with its view of whether the system is kept awake. Calls on a remote are only queued, so
 * each test makes its calls, runs the loop through Settle and then compares the entries. Taking
 * the journal empties it, so each comparison covers just the changes since the last one.
 */
#include "engine/device/device_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/functional/callback_helpers.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/remote.h"

namespace device {
namespace {

using Journal = std::vector<std::string>;

class DeviceServiceTest : public testing::Test {
 protected:
  // A lock of `type` made through a provider that is dropped at once, as callers keep only the lock.
  void MakeLock(WakeLockType type, ipc::Remote<WakeLock>* lock) {
    ipc::Remote<WakeLockProvider> provider;
    service_.BindWakeLockProvider(provider.BindNewPipeAndPassReceiver());
    provider->GetWakeLockWithoutContext(type, WakeLockReason::kOther, "Tester", lock->BindNewPipeAndPassReceiver());
  }

  Journal Settle() {
    base::RunLoop().RunUntilIdle();
    return service_.TakeWakeLockJournal();
  }

  // Declared before service_, so it is there when the service is built and outlives it.
  base::SingleThreadTaskExecutor executor_;
  DeviceService service_;
};

TEST_F(DeviceServiceTest, JournalsEveryChangeAndOnlyChanges) {
  ipc::Remote<WakeLock> lock;
  MakeLock(WakeLockType::kPreventAppSuspension, &lock);
  EXPECT_EQ(Settle(), (Journal{"create 0"}));
  ASSERT_EQ(service_.GetWakeLocks().size(), 1u);
  EXPECT_EQ(service_.GetWakeLocks()[0].description, "Tester");
  EXPECT_FALSE(service_.IsSystemKeptAwake());

  bool type_taken = false;
  lock->ChangeType(WakeLockType::kPreventDisplaySleep,
                   base::BindOnce([](bool* out, bool taken) { *out = taken; }, &type_taken));
  // Asks for the type the lock already has: no second "type 1" may follow, just as the repeated
  // request below adds nothing.
  lock->ChangeType(WakeLockType::kPreventDisplaySleep, base::DoNothing());
  lock->RequestWakeLock();
  lock->RequestWakeLock();
  EXPECT_EQ(Settle(), (Journal{"type 1", "request"}));
  EXPECT_TRUE(type_taken);
  // Starts as the other type, so the comparison passes only if the call wrote to it.
  WakeLockType held = WakeLockType::kPreventAppSuspension;
  EXPECT_TRUE(service_.IsSystemKeptAwake(&held));
  EXPECT_EQ(held, WakeLockType::kPreventDisplaySleep);

  lock->CancelWakeLock();
  lock->CancelWakeLock();
  EXPECT_EQ(Settle(), (Journal{"cancel"}));
  EXPECT_FALSE(service_.IsSystemKeptAwake());
}

TEST_F(DeviceServiceTest, ALockWhoseRemoteGoesIsReleasedEvenWhileRequested) {
  ipc::Remote<WakeLock> display;
  ipc::Remote<WakeLock> system;
  MakeLock(WakeLockType::kPreventDisplaySleep, &display);
  MakeLock(WakeLockType::kPreventAppSuspension, &system);
  display->RequestWakeLock();
  system->RequestWakeLock();
  // The number after "create" is the lock's type: 1 for display sleep, 0 for app suspension.
  EXPECT_EQ(Settle(), (Journal{"create 1", "create 0", "request", "request"}));

  // No CancelWakeLock first: the lost connection alone must end the request, and it is journaled
  // as "release" without a "cancel".
  display.reset();
  EXPECT_EQ(Settle(), (Journal{"release"}));
  ASSERT_EQ(service_.GetWakeLocks().size(), 1u);
  WakeLockType held = WakeLockType::kPreventDisplaySleep;
  EXPECT_TRUE(service_.IsSystemKeptAwake(&held));
  EXPECT_EQ(held, WakeLockType::kPreventAppSuspension);

  system.reset();
  EXPECT_EQ(Settle(), (Journal{"release"}));
  EXPECT_TRUE(service_.GetWakeLocks().empty());
  EXPECT_FALSE(service_.IsSystemKeptAwake());
}

}  // namespace
}  // namespace device
