/*
 * Checks what a process record reports about memory and integrity level, using real processes: the
 * test itself, a child that has ended and a child under a system-call filter. Records hold a
 * process and its metrics reader, and the figures are read when asked for, so the state of the
 * process at that moment matters. The filtered child is therefore held on a pipe until the test is
 * done with it.
 */
#include "src/browser/app/api/process_metric.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "engine/base/logging.h"
#include "engine/base/process/process.h"
#include "src/runtime/process_metrics.h"

namespace api {
namespace {

// A record for any process id, living or ended, with empty names.
std::unique_ptr<ProcessMetric> RecordFor(base::ProcessId pid) {
  base::Process process(pid);
  return std::make_unique<ProcessMetric>(kRendererProcessType, process,
                                         runtime::ProcessMetrics::CreateProcessMetrics(pid), "", "");
}

// A child that installs a system-call filter (allowing everything) and then waits until its pipe closes.
class FilteredChild {
 public:
  // `ready` carries the child's one-letter result to the parent, and `release` keeps the child
  // waiting. The constructor returns only after the result has been read, so the filter is in
  // place before any test looks at the process.
  FilteredChild() {
    int ready[2];
    int release[2];
    CHECK_EQ(pipe(ready), 0);
    CHECK_EQ(pipe(release), 0);
    pid_ = fork();
    CHECK_GE(pid_, 0);
    if (pid_ == 0) {
      close(ready[0]);
      // The child must drop its own copy of the write end. With it open, the read below would
      // never see the end of the pipe, and the child would wait forever.
      close(release[1]);
      sock_filter allow_all[] = {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)};
      sock_fprog program = {1, allow_all};
      // The kernel wants no_new_privs set before an unprivileged process may install a filter, so
      // the order of the two calls matters.
      char result =
          prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0
              ? 'y'
              : 'n';
      // _exit leaves without running the exit handlers or flushing the buffers that were copied
      // from the test process.
      if (write(ready[1], &result, 1) != 1) _exit(2);
      char ignored;
      (void)!read(release[0], &ignored, 1);
      _exit(0);
    }
    // Once the parent's write end is closed, a child that dies without answering gives an end of
    // file here, not an endless wait.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char result = 0;
    filtered_ = read(ready[0], &result, 1) == 1 && result == 'y';
    close(ready[0]);
  }
  ~FilteredChild() {
    // Has to come before the wait: closing this end is what lets the child leave its read and
    // exit.
    close(release_);
    waitpid(pid_, nullptr, 0);
  }

  base::ProcessId pid() const { return pid_; }
  bool filtered() const { return filtered_; }

 private:
  base::ProcessId pid_ = -1;
  int release_ = -1;
  bool filtered_ = false;
};

// A level that couldn't be determined counts as not sandboxed.
TEST(ProcessMetricTest, OnlyUntrustedAndLowCountAsSandboxed) {
  struct Case {
    ProcessIntegrityLevel level;
    bool sandboxed;
  } cases[] = {
      {ProcessIntegrityLevel::kUndetermined, false}, {ProcessIntegrityLevel::kUntrusted, true},
      {ProcessIntegrityLevel::kLow, true},           {ProcessIntegrityLevel::kMedium, false},
      {ProcessIntegrityLevel::kHigh, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessMetric::IsSandboxed(c.level), c.sandboxed) << static_cast<int>(c.level);
}

TEST(ProcessMetricTest, TheMainProcessRecordReadsItsOwnFigures) {
  ProcessMetric record(kBrowserProcessType, base::Process::Current(),
                       runtime::ProcessMetrics::CreateCurrentProcessMetrics(), "", "");
  EXPECT_EQ(record.type, 2);
  EXPECT_EQ(record.process.Pid(), getpid());
  ProcessMemoryInfo memory = record.GetMemoryInfo();
  EXPECT_GT(memory.working_set_size, 0u);
  EXPECT_GE(memory.peak_working_set_size, memory.working_set_size);
  EXPECT_GT(memory.private_bytes, 0u);
  // The figures are whole multiples of 1024 bytes.
  EXPECT_EQ(memory.working_set_size % 1024, 0u);
  EXPECT_EQ(record.GetProcessIntegrityLevel(),
            geteuid() == 0 ? ProcessIntegrityLevel::kHigh : ProcessIntegrityLevel::kMedium);
}

TEST(ProcessMetricTest, AProcessThatHasEndedReadsAsNothing) {
  base::ProcessId pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(0);
  // Reaps the child. Until then it would remain as a zombie and its id would still name a process.
  ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
  std::unique_ptr<ProcessMetric> record = RecordFor(pid);
  ProcessMemoryInfo memory = record->GetMemoryInfo();
  EXPECT_EQ(memory.working_set_size, 0u);
  EXPECT_EQ(memory.peak_working_set_size, 0u);
  EXPECT_EQ(memory.private_bytes, 0u);
  EXPECT_EQ(record->GetProcessIntegrityLevel(), ProcessIntegrityLevel::kUndetermined);
  EXPECT_FALSE(ProcessMetric::IsSandboxed(record->GetProcessIntegrityLevel()));
}

// The filter alone makes the level low, even though it permits each call. Unlike the test process
// above, the expected level is the same whether or not the tests run as root.
TEST(ProcessMetricTest, AChildUnderItsOwnSystemCallFilterIsSandboxed) {
  FilteredChild child;
  ASSERT_TRUE(child.filtered()) << "the kernel refused the filter";
  std::unique_ptr<ProcessMetric> record = RecordFor(child.pid());
  EXPECT_EQ(record->GetProcessIntegrityLevel(), ProcessIntegrityLevel::kLow);
  EXPECT_TRUE(ProcessMetric::IsSandboxed(record->GetProcessIntegrityLevel()));
  EXPECT_TRUE(record->service_name.empty());
  EXPECT_TRUE(record->name.empty());
  EXPECT_EQ(record->type, 3);
}

}  // namespace
}  // namespace api
