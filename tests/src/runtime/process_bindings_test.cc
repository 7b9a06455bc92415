/*
 * Calls the members that ProcessBindings puts on Node's `process` object from scripts, and
 * compares their answers with V8, Node's os module and the file system. BindTo sets the shared
 * members on a plain object, while BindProcess equips the real `process` with those and two more.
 * The activateUvLoop tests follow a request from the script into the queue of pending environments
 * and out again in a pass of the event loop. Behaviour that ends the process or depends on its
 * type is tested in a separate process.
 */
#include "src/runtime/process_bindings.h"

#include <gtest/gtest.h>
#include <uv.h>
#include <v8-statistics.h>

#include <climits>
#include <csignal>
#include <memory>
#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/process/command_line.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/values/json_reader.h"
#include "src/binding/current_environment.h"
#include "src/binding/dictionary.h"
#include "src/runtime/application_readiness.h"
#include "src/runtime/process_metrics.h"
#include "src/runtime/process_type.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/process_type_test_support.h"

namespace runtime {
namespace {

class ProcessBindingsTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // Without a working isolate and event loop from the base class there is nothing to bind to.
    if (HasFatalFailure()) return;
    bindings_ = std::make_unique<ProcessBindings>(event_loop());
    bindings_->BindProcess(isolate(), Run("process").ToLocalChecked().As<v8::Object>());
  }

  void TearDown() override {
    // Destroyed while the event loop still exists, because the wake-up handle belongs to it. libuv
    // finishes closing a handle in a later pass of the loop, hence the run before the base class
    // is torn down.
    bindings_.reset();
    // Frees the closed wake-up handle.
    uv_run(event_loop(), UV_RUN_NOWAIT);
    BindingTest::TearDown();
  }

  // A plain object with BindTo's members for `metrics`, as the global `bound`.
  void BindToGlobal(ProcessMetrics* metrics) {
    v8::Local<v8::Object> object = v8::Object::New(isolate());
    // Hands over a plain pointer, so the caller has to keep `metrics` alive for as long as scripts
    // use `bound`.
    ProcessBindings::BindTo(binding::Dictionary(isolate(), object), metrics);
    SetGlobal("bound", object);
  }

  std::unique_ptr<ProcessBindings> bindings_;
};

TEST_F(ProcessBindingsTest, BindToSetsTheSharedMembersAndBindProcessAddsTwo) {
  std::unique_ptr<ProcessMetrics> metrics = ProcessMetrics::CreateCurrentProcessMetrics();
  BindToGlobal(metrics.get());
  // Object.keys lists string keys in the order they were added, so this fixes the order in BindTo
  // as well as the names.
  EXPECT_EQ(RunToString("Object.keys(bound).join()"),
            "crash,hang,getCreationTime,getHeapStatistics,getAllocatorMemory,getProcessMemoryInfo,"
            "getSystemMemoryInfo,getSystemVersion,getCPUUsage");
  EXPECT_TRUE(RunToBool("Object.keys(bound).every(key => typeof process[key] === 'function')"));
  EXPECT_EQ(RunToString("typeof process.takeHeapSnapshot + ' ' + typeof process.activateUvLoop"), "function function");
}

TEST_F(ProcessBindingsTest, HeapStatisticsAreInKiBWithTheirKeysInOrder) {
  Run("globalThis.statistics = process.getHeapStatistics();");
  EXPECT_EQ(RunToString("Object.keys(statistics).join()"),
            "totalHeapSize,totalHeapSizeExecutable,totalPhysicalSize,totalAvailableSize,usedHeapSize,heapSizeLimit,"
            "mallocedMemory,peakMallocedMemory,doesZapGarbage");
  v8::HeapStatistics statistics;
  isolate()->GetHeapStatistics(&statistics);
  // The one figure that does not move while scripts run.
  EXPECT_EQ(RunToNumber("statistics.heapSizeLimit"), static_cast<double>(statistics.heap_size_limit() >> 10));
  // The first eight values are sizes; the ninth, doesZapGarbage, is a boolean and is checked
  // below.
  EXPECT_TRUE(RunToBool("Object.values(statistics).slice(0, 8).every(Number.isInteger)"));
  EXPECT_TRUE(RunToBool("statistics.usedHeapSize <= statistics.totalHeapSize"));
  EXPECT_TRUE(RunToBool("statistics.mallocedMemory <= statistics.peakMallocedMemory"));
  EXPECT_EQ(RunToString("typeof statistics.doesZapGarbage"), "boolean");
}

TEST_F(ProcessBindingsTest, CreationTimeIsBeforeTheScriptRuntimeStartedOrUnknown) {
  // Node takes its time origin while it starts, after the process was created (a second of slack for clock ticks
  // and adjustments of the wall clock).
  EXPECT_TRUE(RunToBool("process.getCreationTime() <= performance.timeOrigin + 1000"));
  // A lower bound against a wrong unit: this date is 1577836800000 in milliseconds, and a
  // present-day time in seconds would be about a thousand times smaller.
  EXPECT_TRUE(RunToBool("process.getCreationTime() > Date.UTC(2020, 0, 1)"));

  // No process has this id, so there is no creation time to read, and the script gets undefined
  // instead of a number such as 0.
  std::unique_ptr<ProcessMetrics> unknown = ProcessMetrics::CreateProcessMetrics(INT_MAX);
  BindToGlobal(unknown.get());
  EXPECT_EQ(RunToString("typeof bound.getCreationTime()"), "undefined");
}

TEST_F(ProcessBindingsTest, CPUUsageStartsFromZeroPercent) {
  Run("globalThis.usage = process.getCPUUsage();");
  EXPECT_EQ(RunToString("Object.keys(usage).join()"), "cumulativeCPUUsage,percentCPUUsage,idleWakeupsPerSecond");
  EXPECT_TRUE(RunToBool("usage.cumulativeCPUUsage > 0"));
  // The percentage is measured over the time since the previous call on the same metrics, so the
  // first call has no interval and reports 0. The cumulative figure counts from the start of the
  // process and is already above 0.
  EXPECT_EQ(RunToString("usage.percentCPUUsage + ' ' + usage.idleWakeupsPerSecond"), "0 0");
  EXPECT_TRUE(
      RunToBool("const later = process.getCPUUsage();"
                "later.cumulativeCPUUsage >= usage.cumulativeCPUUsage && later.percentCPUUsage >= 0"));
}

TEST_F(ProcessBindingsTest, SystemFiguresAgreeWithTheScriptRuntimesOwn) {
  Run("globalThis.os = require('os'); globalThis.memory = process.getSystemMemoryInfo();");
  EXPECT_EQ(RunToString("Object.keys(memory).join()"), "total,free,swapTotal,swapFree");
  // os.totalmem() gives bytes and the binding gives KiB: 8589934592 bytes must appear as 8388608.
  // The division is not rounded, so the two agree exactly only for a whole number of KiB.
  EXPECT_TRUE(RunToBool("memory.total === os.totalmem() / 1024"));
  EXPECT_TRUE(RunToBool("memory.free <= memory.total && memory.swapFree <= memory.swapTotal"));
  EXPECT_TRUE(RunToBool("process.getSystemVersion() === os.release()"));

  Run("globalThis.allocator = process.getAllocatorMemory();");
  EXPECT_EQ(RunToString("Object.keys(allocator).join()"), "allocated,total");
  EXPECT_TRUE(RunToBool("allocator.allocated >= 0 && allocator.allocated <= allocator.total"));
}

TEST_F(ProcessBindingsTest, ProcessMemoryInfoWaitsForTheApplication) {
  // No readiness query has been set yet, so the promise is rejected. The refusal arrives as a
  // rejection and not as an exception thrown by the call.
  Run("process.getProcessMemoryInfo().then(() => globalThis.outcome = 'resolved',"
      "                                    error => globalThis.outcome = error.message);");
  RunPendingTasks();
  EXPECT_EQ(RunToString("outcome"), "Memory info is only available after app ready");

  // The second half needs an engine task runner, because the figures are delivered through a
  // posted task.
  base::SingleThreadTaskExecutor executor;
  SetApplicationReadyQuery([] { return true; });
  Run("globalThis.outcome = 'pending';"
      "process.getProcessMemoryInfo().then(info => globalThis.outcome = info, error => globalThis.outcome = error);");
  // The figures come in a later task.
  EXPECT_EQ(RunToString("outcome"), "pending");
  // Two steps: the run loop executes the engine task that settles the promise, then
  // RunPendingTasks lets the script's reaction store the result in `outcome`.
  base::RunLoop().RunUntilIdle();
  RunPendingTasks();
  // The query is set for the whole process, so it is removed again to let later tests start with
  // an application that is not ready.
  SetApplicationReadyQuery(nullptr);
  EXPECT_EQ(RunToString("Object.keys(outcome).join()"), "residentSet,private,shared");
  // The three figures belong together: a private part of 60000 and a shared part of 40000 require
  // a resident set of 100000.
  EXPECT_TRUE(RunToBool("outcome.residentSet > 0 && outcome.residentSet === outcome.private + outcome.shared"));
}

TEST_F(ProcessBindingsTest, HeapSnapshotGoesIntoAnExistingDirectoryOnly) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  base::FilePath missing = temp_dir.GetPath().Append("missing");
  SetGlobal("missingPath", gin::StringToV8(isolate(), missing.Append("heap.heapsnapshot").value()));
  // A file that cannot be opened gives false and no exception, and the missing directory is not
  // created on the way.
  EXPECT_EQ(RunToString("process.takeHeapSnapshot(missingPath)"), "false");
  EXPECT_FALSE(base::PathExists(missing));

  base::FilePath path = temp_dir.GetPath().Append("heap.heapsnapshot");
  SetGlobal("path", gin::StringToV8(isolate(), path.value()));
  EXPECT_EQ(RunToString("process.takeHeapSnapshot(path)"), "true");
  std::string text;
  ASSERT_TRUE(base::ReadFileToString(path, &text));
  std::optional<base::Value> snapshot = base::JSONReader::Read(text);
  ASSERT_TRUE(snapshot && snapshot->is_dict());
  EXPECT_TRUE(snapshot->GetDict().FindDict("snapshot"));
  EXPECT_TRUE(snapshot->GetDict().FindList("nodes"));

  // An argument of the wrong type is different from a bad path: it throws while the arguments are
  // converted, before a file is touched.
  EXPECT_EQ(RunExpectingException("process.takeHeapSnapshot(1)"),
            "TypeError: Argument at index 0 could not be converted from number");
}

TEST_F(ProcessBindingsTest, CallbackPassRunsOncePerWakeUp) {
  Run("globalThis.ticks = 0; process.nextTick(() => ++ticks);"
      "process.activateUvLoop(); process.activateUvLoop(); process.activateUvLoop();");
  // Three requests from one environment count once, because the queue holds environments and not
  // requests.
  EXPECT_EQ(bindings_->pending_environment_count(), 1u);
  // Nothing has closed a callback scope yet, so the tick waits.
  EXPECT_EQ(RunToNumber("ticks"), 0);

  // The wake-up fires in this pass. Closing the callback scope it opens is what drains the
  // next-tick queue.
  uv_run(event_loop(), UV_RUN_NOWAIT);
  EXPECT_EQ(RunToNumber("ticks"), 1);
  EXPECT_EQ(bindings_->pending_environment_count(), 0u) << "one pass for all three requests";

  // A request made during a pass gets a pass of its own.
  Run("process.nextTick(() => { ++ticks; process.activateUvLoop(); process.nextTick(() => ++ticks); });"
      "process.activateUvLoop();");
  uv_run(event_loop(), UV_RUN_NOWAIT);
  // The count goes from 1 to 3 in one pass: the outer tick adds one, and the tick it queues is
  // drained before the scope finishes.
  EXPECT_EQ(RunToNumber("ticks"), 3);
  // The request made inside the pass is still queued. An environment therefore has to leave the
  // queue before its callbacks run; if it left afterwards, this request would be lost and the
  // count would be 0.
  EXPECT_EQ(bindings_->pending_environment_count(), 1u);
  uv_run(event_loop(), UV_RUN_NOWAIT);
  EXPECT_EQ(bindings_->pending_environment_count(), 0u);
}

TEST_F(ProcessBindingsTest, ARemovedEnvironmentIsNoLongerQueued) {
  Run("process.activateUvLoop();");
  ASSERT_EQ(bindings_->pending_environment_count(), 1u);
  // An environment that goes away has to be taken out of the queue, or the wake-up already under
  // way would reach for one that is gone.
  bindings_->RemoveEnvironment(binding::CurrentEnvironment(isolate()));
  EXPECT_EQ(bindings_->pending_environment_count(), 0u);
  // The wake-up still fires, with nothing to do.
  uv_run(event_loop(), UV_RUN_NOWAIT);
  EXPECT_EQ(bindings_->pending_environment_count(), 0u);
}

// GoogleTest runs suites whose name ends in DeathTest before the others, so the name matters here.
class ProcessBindingsDeathTest : public ProcessBindingsTest {
 protected:
  void SetUp() override {
    // The process runs V8's threads: a death test starts the executable afresh instead of forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProcessBindingsTest::SetUp();
  }
};

TEST_F(ProcessBindingsDeathTest, CrashEndsTheProcessWithAnAccessFault) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer catches the signal, prints a report and exits by itself, so the process is
  // not killed by SIGSEGV and the report's text is matched instead.
  EXPECT_DEATH(Run("process.crash()"), "SEGV");
#else
  // The empty pattern matches any output; the signal alone decides.
  EXPECT_EXIT(Run("process.crash()"), ::testing::KilledBySignal(SIGSEGV), "");
#endif
}

// Runs in the child of ProcessBindingsRendererMode.MainProcessMembersAreMissing.
TEST_F(ProcessBindingsTest, RendererMembers) {
  // In an ordinary run the process is not a renderer and the test is skipped. The child started
  // below has the right type.
  if (!IsRendererProcess()) GTEST_SKIP() << "runs in the child of ProcessBindingsRendererMode";
  EXPECT_EQ(RunToString("typeof process.getProcessMemoryInfo"), "undefined");
  EXPECT_EQ(RunToString("typeof process.getHeapStatistics"), "function");
}

TEST(ProcessBindingsRendererMode, MainProcessMembersAreMissing) {
  // The process type comes from the --type switch, so the renderer's set of members is checked in
  // a process started with it.
  testing_support::ChildRun run =
      testing_support::RunTestsInChild("ProcessBindingsTest.RendererMembers", {"--type=renderer"});
  EXPECT_TRUE(run.exited_with_zero) << run.output;
  // A child whose filter matches no test also exits with zero, so the exit code is not enough and
  // one passed test is required.
  EXPECT_EQ(testing_support::PassedTestCount(run.output), 1) << run.output;
  // A skipped test leaves the exit code at zero too, which would hide that the child was not taken
  // for a renderer.
  EXPECT_EQ(run.output.find("[  SKIPPED ]"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace runtime
