#pragma once

// Marks a scope that may block on I/O or a wait. Nothing enforces where blocking is allowed, so this only
// documents the call site.

namespace base {

enum class BlockingType { MAY_BLOCK, WILL_BLOCK };

class ScopedBlockingCall {
 public:
  explicit ScopedBlockingCall(BlockingType) {}
  ScopedBlockingCall(const ScopedBlockingCall&) = delete;
  ScopedBlockingCall& operator=(const ScopedBlockingCall&) = delete;
};

}  // namespace base
