/*
 * Follows one power save blocker from script down to the wake lock it holds in the device service.
 * The script object gets a callback that binds it to the service, and start() leads to calls that
 * arrive as tasks. The service notes them in a journal, which Settle reads after running those
 * tasks. The test then ends the isolate early to see that the lock does not outlive the object.
 */
#include "src/browser/system/api/power_save_blocker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/device/device_service.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

using Journal = std::vector<std::string>;

class PowerSaveBlockerTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    PowerSaveBlocker* blocker = PowerSaveBlocker::Create(
        isolate(), base::BindRepeating(&device::DeviceService::BindWakeLockProvider, service_.GetWeakPtr()));
    ASSERT_NE(blocker, nullptr);
    SetGlobal("blocker", blocker->GetWrapper(isolate()).ToLocalChecked());
  }

  void TearDown() override { EndScriptEnvironment(); }

  // The test may end the environment before TearDown does, and the flag keeps the base TearDown
  // from running twice.
  void EndScriptEnvironment() {
    if (ended_) return;
    ended_ = true;
    BindingTest::TearDown();
  }

  Journal Settle() {
    base::RunLoop().RunUntilIdle();
    return service_.TakeWakeLockJournal();
  }

  bool ended_ = false;
  // Declared before the service, so the service is destroyed while the task executor still exists.
  base::SingleThreadTaskExecutor executor_;
  device::DeviceService service_;
};

TEST_F(PowerSaveBlockerTest, TheLockGoesWithTheObjectThoughABlockerIsActive) {
  ASSERT_FALSE(Run("blocker.start('prevent-display-sleep')").IsEmpty());
  EXPECT_EQ(Settle(), (Journal{"create 0", "type 1", "request"}));
  // Starts with the other lock type, so the comparison below shows that the call really wrote its
  // answer.
  device::WakeLockType held = device::WakeLockType::kPreventAppSuspension;
  EXPECT_TRUE(service_.IsSystemKeptAwake(&held));
  EXPECT_EQ(held, device::WakeLockType::kPreventDisplaySleep);
  // The object goes with its isolate, sending no cancel: dropping its remote releases the lock.
  EndScriptEnvironment();
  EXPECT_EQ(Settle(), (Journal{"release"}));
  EXPECT_FALSE(service_.IsSystemKeptAwake());
  EXPECT_TRUE(service_.GetWakeLocks().empty());
}

}  // namespace
}  // namespace api
