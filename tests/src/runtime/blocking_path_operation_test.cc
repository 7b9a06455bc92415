/*
 * Checks that RunPathOperationAsync runs a blocking operation on a pool worker and hands its
 * result back on the calling thread. The fixture owns a libuv loop and makes a task runner over it
 * the thread's default. Run() starts one operation, turns the loop until nothing is left on it and
 * returns the answer, or nothing when none came. The operations note their thread in a global,
 * which the tests compare with their own.
 */
#include "src/runtime/blocking_path_operation.h"

#include <gtest/gtest.h>
#include <uv.h>

#include <optional>
#include <string>
#include <thread>

#include "engine/base/functional/bind.h"
#include "engine/base/task/thread_pool.h"
#include "src/runtime/event_loop_task_runner.h"

namespace runtime {
namespace {

// The worker that ran the last operation.
std::thread::id g_operation_thread;

bool FailWithPath(const base::FilePath& path, std::string* error) {
  g_operation_thread = std::this_thread::get_id();
  *error = "cannot move " + path.value();
  return false;
}

// A successful operation's stray text is not an error.
bool SucceedWithStrayText(const base::FilePath&, std::string* error) {
  g_operation_thread = std::this_thread::get_id();
  *error = "left over";
  return true;
}

struct Answer {
  bool success;
  std::string error;
  std::thread::id thread;
};

// The plain script-runtime road: the thread's only loop is the event loop, run until it has nothing left.
// The answer is the only thing pending, so the loop ends before it when the pending answer does not keep it.
class BlockingPathOperationTest : public ::testing::Test {
 public:
  void SetUp() override {
    base::ThreadPoolInstance::Create("BlockingPathOperationTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_EQ(uv_loop_init(&loop_), 0);
    runner_ = base::MakeRefCounted<EventLoopTaskRunner>(&loop_);
    // The runner is the thread's default task runner only while this handle lives, so TearDown
    // drops the handle before it shuts the runner down.
    handle_.emplace(runner_);
  }

  void TearDown() override {
    // The test without a worker pool has destroyed the pool already when it gets here.
    base::ThreadPoolInstance::Destroy();
    handle_.reset();
    runner_->Shutdown();
    runner_ = nullptr;
    // libuv finishes closing a handle only in a further loop turn, and uv_loop_close answers
    // UV_EBUSY while one remains.
    uv_run(&loop_, UV_RUN_NOWAIT);
    EXPECT_EQ(uv_loop_close(&loop_), 0);
  }

  std::optional<Answer> Run(PathOperation operation) {
    // The callback writes to this local through an unowned pointer, so it has to run before uv_run
    // returns.
    std::optional<Answer> answer;
    RunPathOperationAsync(base::FilePath("/data/a.txt"), operation,
                          base::BindOnce(
                              [](std::optional<Answer>* answer, bool success, std::string error) {
                                answer->emplace(Answer{success, std::move(error), std::this_thread::get_id()});
                              },
                              base::Unretained(&answer)));
    EXPECT_FALSE(answer) << "the answer never comes inside the call";
    uv_run(&loop_, UV_RUN_DEFAULT);
    return answer;
  }

  uv_loop_t loop_;
  scoped_refptr<EventLoopTaskRunner> runner_;
  std::optional<base::SingleThreadTaskRunner::CurrentDefaultHandle> handle_;
};

TEST_F(BlockingPathOperationTest, AnswersOnTheCallingThreadAfterTheWorkerRanTheOperation) {
  const struct {
    PathOperation operation;
    bool success;
    std::string error;
  } cases[] = {
      {&FailWithPath, false, "cannot move /data/a.txt"},
      {&SucceedWithStrayText, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    g_operation_thread = {};
    std::optional<Answer> answer = Run(c.operation);
    ASSERT_TRUE(answer) << "the loop ended before the answer came";
    EXPECT_EQ(answer->success, c.success);
    EXPECT_EQ(answer->error, c.error);
    EXPECT_EQ(answer->thread, std::this_thread::get_id());
    EXPECT_NE(g_operation_thread, std::this_thread::get_id()) << "the operation ran on the calling thread";
  }
}

TEST_F(BlockingPathOperationTest, AProcessWithoutAWorkerPoolAnswersLaterWithAFailure) {
  base::ThreadPoolInstance::Destroy();
  g_operation_thread = {};
  // This operation would succeed if it ran, so a failure in the answer can only come from the
  // absent pool. The event loop and its runner still work and can carry that answer.
  std::optional<Answer> answer = Run(&SucceedWithStrayText);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->success);
  EXPECT_EQ(answer->error, kNoWorkerPoolMessage);
  // A default-constructed id names no thread, so finding it unchanged shows that the operation was
  // never entered.
  EXPECT_EQ(g_operation_thread, std::thread::id()) << "the operation never ran";
}

}  // namespace
}  // namespace runtime
