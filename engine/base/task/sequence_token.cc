/*
 * Hands out process-wide unique sequence ids and picks the current thread's token: the scoped one
 * if set, else a lazily made one of its own.
 */
#include "engine/base/task/sequence_token.h"

#include <atomic>

namespace base {
namespace {

// Starts at 1 because id 0 marks an invalid token.
std::atomic<int64_t> g_next_token_id{1};

thread_local SequenceToken t_scoped_token;
thread_local SequenceToken t_thread_token;

}  // namespace

SequenceToken SequenceToken::Create() { return SequenceToken(g_next_token_id.fetch_add(1, std::memory_order_relaxed)); }

SequenceToken SequenceToken::GetForCurrentThread() {
  if (t_scoped_token.IsValid()) return t_scoped_token;
  if (!t_thread_token.IsValid()) t_thread_token = Create();
  return t_thread_token;
}

ScopedSetSequenceTokenForCurrentThread::ScopedSetSequenceTokenForCurrentThread(SequenceToken token)
    : previous_(t_scoped_token) {
  t_scoped_token = token;
}

// Restoring the earlier token lets scopes nest.
ScopedSetSequenceTokenForCurrentThread::~ScopedSetSequenceTokenForCurrentThread() { t_scoped_token = previous_; }

}  // namespace base
