/*
 * Tests the figures reported about a process against facts the test controls: a child it starts
 * itself, an id that no process has, work it does on the processor, and a fixed text to parse.
 * Times and processor usage come from a metrics object made for one process id or for the current
 * process, while memory figures come from a free function with a result code and an out parameter.
 * Live figures vary from run to run, so they are checked by bounds and relations; only the parser
 * is held to exact numbers.
 */
#include "src/runtime/process_metrics.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>

#include "engine/base/process/launch.h"
#include "engine/base/process/process.h"
#include "engine/base/time.h"
#include "src/runtime/system_info.h"

namespace runtime {
namespace {

// No process ever has this id: Linux ids stay below 2^22.
constexpr base::ProcessId kNoSuchProcess = INT_MAX;

TEST(ProcessMetrics, CreationTimeIsWhenTheProcessStarted) {
  base::Time before = base::Time::Now();
  base::Process child = base::LaunchProcess({"/bin/sleep", "60"}, base::LaunchOptions());
  base::Time after = base::Time::Now();
  ASSERT_TRUE(child.IsValid());
  base::Time created = ProcessMetrics::CreateProcessMetrics(child.Pid())->GetCreationTime();
  // The creation time has been read by now, so the child can go; without this it would sleep on
  // for a minute after the test.
  child.Terminate(0, /*wait=*/true);
  // The kernel counts in clock ticks, and the wall clock may be adjusted meanwhile: allow a second either way.
  EXPECT_GE(created, before - base::TimeDelta::FromSeconds(1));
  EXPECT_LE(created, after + base::TimeDelta::FromSeconds(1));
}

TEST(ProcessMetrics, FiguresOfAProcessThatDoesNotExistAreUnknown) {
  std::unique_ptr<ProcessMetrics> metrics = ProcessMetrics::CreateProcessMetrics(kNoSuchProcess);
  EXPECT_TRUE(metrics->GetCreationTime().is_null());
  EXPECT_EQ(metrics->GetCumulativeCPUUsage(), base::TimeDelta());
  ProcessMemoryFigures figures;
  EXPECT_EQ(ReadProcessMemoryFigures(kNoSuchProcess, &figures), ProcessMemoryResult::kProcessMissing);
}

TEST(ProcessMetrics, CPUUsageGrowsWithWork) {
  std::unique_ptr<ProcessMetrics> metrics = ProcessMetrics::CreateCurrentProcessMetrics();
  EXPECT_EQ(metrics->GetPlatformIndependentCPUUsage(), 0) << "the first call only takes the starting point";
  base::TimeDelta start = metrics->GetCumulativeCPUUsage();
  // Work until the kernel has counted at least one more clock tick of it.
  volatile uint64_t sink = 0;
  // Once the total has passed start, the second usage call below has counted work to report and
  // cannot come out as 0.
  while (metrics->GetCumulativeCPUUsage() <= start) {
    for (int i = 0; i < 1000000; ++i) sink = sink + i;
  }
  EXPECT_GT(metrics->GetPlatformIndependentCPUUsage(), 0);
}

TEST(ProcessMetrics, ResidentMemoryIsPrivatePlusShared) {
  ProcessMemoryFigures figures;
  ASSERT_EQ(ReadProcessMemoryFigures(base::GetCurrentProcId(), &figures), ProcessMemoryResult::kOk);
  EXPECT_GT(figures.private_kib, 0u);
  EXPECT_GT(figures.shared_kib, 0u);
  EXPECT_EQ(figures.resident_set_kib, figures.private_kib + figures.shared_kib);
}

TEST(ProcessMetrics, KiBFieldsAreFoundByTheirWholeName) {
  constexpr char kText[] =
      "MemTotal:       16314372 kB\n"
      "MemFree:         1234 kB\n"
      "Mem:             99 kB\n"
      "HugePages_Total:       0\n"
      "SwapFree:  12 MB\n"
      "Last:  7 kB";
  struct Case {
    const char* name;
    std::optional<uint64_t> value;
  };
  // Mem is also the beginning of MemTotal and MemFree, which stand earlier in the text: a search
  // by prefix would give 16314372 for it instead of 99. Last has no newline after it, so the end
  // of the text must end a field as well.
  const Case kCases[] = {
      {"MemTotal", 16314372},
      {"MemFree", 1234},
      {"Mem", 99},
      {"Me", std::nullopt},
      {"HugePages_Total", std::nullopt},  // no unit
      {"SwapFree", std::nullopt},         // another unit
      {"Last", 7},
      {"Missing", std::nullopt},
  };
  for (const Case& test_case : kCases) {
    EXPECT_EQ(FindKiBField(kText, test_case.name), test_case.value) << test_case.name;
  }
}

}  // namespace
}  // namespace runtime
