#pragma once

// Traits of thread-pool tasks: ThreadPool::PostTask({base::MayBlock()}, task).
//
// Every worker may block, so the trait only records the caller's intent.

namespace base {

struct MayBlock {};

class TaskTraits {
 public:
  constexpr TaskTraits() = default;
  constexpr TaskTraits(MayBlock) : may_block_(true) {}

  constexpr bool may_block() const { return may_block_; }

 private:
  bool may_block_ = false;
};

}  // namespace base
