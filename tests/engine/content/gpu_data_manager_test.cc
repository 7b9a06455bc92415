/*
 * Checks that a graphics update reaches observers as a task on the UI thread, whichever thread
 * reports it, and that two feature switches can be turned off independently. The fixture makes the
 * test's own thread the UI thread, so a notice is delivered when the test runs its loop. The
 * manager is one shared instance, so observers and switch states outlast a single test unless
 * undone.
 */
#include "engine/content/browser/gpu_data_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread.h"
#include "engine/content/browser/browser_thread.h"

namespace content {
namespace {

class CountingObserver : public GpuDataManagerObserver {
 public:
  void OnGpuInfoUpdate() override {
    // Records one entry per notice, so the vector's length counts calls and its values tell
    // whether each came on the UI thread.
    on_ui.push_back(BrowserThread::CurrentlyOn(BrowserThread::UI));
    if (quit) quit.Run();
  }
  std::vector<bool> on_ui;
  base::RepeatingClosure quit;
};

class GpuDataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { BrowserThread::SetTaskRunnerForThread(BrowserThread::UI, executor_.task_runner()); }
  // The executor dies with the fixture, so its runner must not stay registered as the UI thread's.
  void TearDown() override { BrowserThread::SetTaskRunnerForThread(BrowserThread::UI, nullptr); }

  base::SingleThreadTaskExecutor executor_;
  GpuDataManager* const manager_ = GpuDataManager::GetInstance();
};

TEST_F(GpuDataManagerTest, AnUpdateReachesTheRegisteredObserversLaterOnTheUiThread) {
  EXPECT_EQ(GpuDataManager::GetInstance(), manager_);
  CountingObserver stays;
  CountingObserver leaves;
  manager_->AddObserver(&stays);
  manager_->AddObserver(&leaves);
  manager_->NotifyGpuInfoUpdate();
  // Nothing has arrived yet because the notice is posted, not called directly. Removing an
  // observer before the loop runs therefore still keeps the notice from it.
  EXPECT_TRUE(stays.on_ui.empty());
  manager_->RemoveObserver(&leaves);
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(stays.on_ui, (std::vector<bool>{true}));
  EXPECT_TRUE(leaves.on_ui.empty());

  // From another thread, the observers still hear on the UI thread.
  base::RunLoop run_loop;
  // The loop ends when the notice arrives, so the test needs no sleep; without a notice it would
  // not return.
  stays.quit = run_loop.QuitClosure();
  base::Thread other("GpuInfoCollector");
  other.Start();
  other.task_runner()->PostTask(
      base::BindOnce([](GpuDataManager* manager) { manager->NotifyGpuInfoUpdate(); }, manager_));
  run_loop.Run();
  other.Stop();
  EXPECT_EQ(stays.on_ui, (std::vector<bool>{true, true}));
  // The observer lives on this stack while the manager lives on, so it must be unregistered before
  // the test returns.
  manager_->RemoveObserver(&stays);
}

// Nothing here turns the switches back on, so a later test in the same process would find them
// off. The repeated disable call shows that a second one changes nothing.
TEST_F(GpuDataManagerTest, SwitchesStayOffOnceTurnedOff) {
  EXPECT_TRUE(manager_->HardwareAccelerationEnabled());
  EXPECT_TRUE(manager_->IsDomainBlockingFor3DAPIsEnabled());
  manager_->DisableHardwareAcceleration();
  EXPECT_FALSE(manager_->HardwareAccelerationEnabled());
  EXPECT_TRUE(manager_->IsDomainBlockingFor3DAPIsEnabled());
  manager_->DisableDomainBlockingFor3DAPIs();
  manager_->DisableHardwareAcceleration();
  EXPECT_FALSE(manager_->HardwareAccelerationEnabled());
  EXPECT_FALSE(manager_->IsDomainBlockingFor3DAPIsEnabled());
}

}  // namespace
}  // namespace content
