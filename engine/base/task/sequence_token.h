#pragma once

// Identifies the sequence that the current code runs on. A thread that runs no sequence of its own has one
// token for its whole life; a thread-pool worker takes on the token of each sequence whose task it runs, so
// "same sequence" survives a sequence hopping between workers.

#include <cstdint>

namespace base {

class SequenceToken {
 public:
  // An invalid token: equal to no sequence.
  constexpr SequenceToken() = default;

  static SequenceToken Create();
  static SequenceToken GetForCurrentThread();

  bool IsValid() const { return id_ != 0; }
  bool operator==(const SequenceToken& other) const { return id_ != 0 && id_ == other.id_; }
  int64_t ToInternalValue() const { return id_; }

 private:
  explicit constexpr SequenceToken(int64_t id) : id_(id) {}

  int64_t id_ = 0;
};

// While alive, the current thread runs `token`'s sequence. Task runners that are not bound to a thread set
// this around each task they run.
class ScopedSetSequenceTokenForCurrentThread {
 public:
  explicit ScopedSetSequenceTokenForCurrentThread(SequenceToken token);
  ScopedSetSequenceTokenForCurrentThread(const ScopedSetSequenceTokenForCurrentThread&) = delete;
  ScopedSetSequenceTokenForCurrentThread& operator=(const ScopedSetSequenceTokenForCurrentThread&) = delete;
  ~ScopedSetSequenceTokenForCurrentThread();

 private:
  SequenceToken previous_;
};

}  // namespace base
