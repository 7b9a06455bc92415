#pragma once

// Checks that an object is used on one sequence. It binds to the first sequence that asks, so an object may
// be built on one sequence and handed to another before first use.
//
//   DCHECK(sequence_checker_.CalledOnValidSequence());

#include <atomic>
#include <cstdint>

#include "engine/base/task/sequence_token.h"

namespace base {

class SequenceChecker {
 public:
  SequenceChecker() = default;
  SequenceChecker(const SequenceChecker&) = delete;
  SequenceChecker& operator=(const SequenceChecker&) = delete;

  bool CalledOnValidSequence() const {
    int64_t current = SequenceToken::GetForCurrentThread().ToInternalValue();
    int64_t bound = 0;
    // The first caller binds the checker; later callers compare.
    if (bound_.compare_exchange_strong(bound, current, std::memory_order_relaxed)) return true;
    return bound == current;
  }

  // The next caller binds the checker anew.
  void DetachFromSequence() { bound_.store(0, std::memory_order_relaxed); }

 private:
  mutable std::atomic<int64_t> bound_{0};
};

}  // namespace base
