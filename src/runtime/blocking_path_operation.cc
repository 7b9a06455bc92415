/*
 * Carries an operation's outcome from a pool thread back to the calling sequence in a
 * heap-allocated result, which Reply unpacks for the callback. Without a pool, a ready-made
 * failure takes the same last step.
 */
#include "src/runtime/blocking_path_operation.h"

#include <memory>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/thread_pool.h"
#include "src/runtime/event_loop_task_runner.h"

namespace runtime {
namespace {

struct PathOperationResult {
  bool success = false;
  std::string error;
};

std::unique_ptr<PathOperationResult> RunOperation(base::FilePath path, PathOperation operation) {
  auto result = std::make_unique<PathOperationResult>();
  result->success = operation(path, &result->error);
  // An operation may write to the error text and still succeed; clearing it keeps the promise of
  // an empty text on success.
  if (result->success) result->error.clear();
  return result;
}

void Reply(PathOperationCallback callback, EventLoopTaskRunner::KeepAlive /*until the answer has run*/,
           std::unique_ptr<PathOperationResult> result) {
  std::move(callback).Run(result->success, std::move(result->error));
}

}  // namespace

void RunPathOperationAsync(const base::FilePath& path, PathOperation operation, PathOperationCallback callback) {
  CHECK(operation);
  CHECK(callback);
  // A child process without a worker pool cannot run the operation; it still answers, later, as always.
  if (!base::ThreadPoolInstance::Get()) {
    auto result = std::make_unique<PathOperationResult>();
    result->error = kNoWorkerPoolMessage;
    // Posted, not run here, so the callback never runs before this function returns, just as with
    // a pool.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(&Reply, std::move(callback), EventLoopTaskRunner::KeepCurrentLoopAlive(), std::move(result)));
    return;
  }
  // The keep-alive is taken here, on the calling thread, because it concerns that thread's current
  // loop; bound into the reply, it lasts through the callback.
  base::ThreadPool::PostTaskAndReplyWithResult(
      {base::MayBlock()}, base::BindOnce(&RunOperation, path, operation),
      base::BindOnce(&Reply, std::move(callback), EventLoopTaskRunner::KeepCurrentLoopAlive()));
}

}  // namespace runtime
