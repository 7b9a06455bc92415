#pragma once

// Work on the thread pool whose replies are dropped once their tracker has gone (or cancelled them): an owner
// that may go before its background work finishes keeps a tracker, and never hears of work it no longer wants.
//
//   base::CancelableTaskTracker tracker_;   // a member of the owner
//   tracker_.PostTaskAndReplyWithResult(base::BindOnce(&Load, path), base::BindOnce(&Owner::OnLoaded, ...));
//
// The task itself still runs; only its reply is dropped. The tracker lives on the sequence the replies run on.

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/task_traits.h"
#include "engine/base/task/thread_pool.h"

namespace base {

class CancelableTaskTracker {
 public:
  CancelableTaskTracker() = default;
  CancelableTaskTracker(const CancelableTaskTracker&) = delete;
  CancelableTaskTracker& operator=(const CancelableTaskTracker&) = delete;
  ~CancelableTaskTracker() = default;

  // The reply runs on the caller's current default sequence, unless the tracker has gone or cancelled first.
  template <typename Result>
  bool PostTaskAndReplyWithResult(const TaskTraits& traits, OnceCallback<Result()> task,
                                  OnceCallback<void(Result)> reply) {
    return ThreadPool::PostTaskAndReplyWithResult(
        traits, std::move(task),
        BindOnce(&CancelableTaskTracker::RunReplyIfAlive<Result>, weak_factory_.GetWeakPtr(), std::move(reply)));
  }

  // Drops the replies of everything posted so far.
  void TryCancelAll() { weak_factory_.InvalidateWeakPtrs(); }

 private:
  template <typename Result>
  static void RunReplyIfAlive(WeakPtr<CancelableTaskTracker> tracker, OnceCallback<void(Result)> reply, Result result) {
    if (tracker) std::move(reply).Run(std::move(result));
  }

  WeakPtrFactory<CancelableTaskTracker> weak_factory_{this};
};

}  // namespace base
