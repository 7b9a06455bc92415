/*
 * Keeps a stack of default runner handles for each thread and brings a reply back to the sequence
 * that asked for it. PostTaskAndReply takes the runner of the poster's innermost handle, packs it
 * with both closures into a relay, and posts the relay to the target runner. There the task runs,
 * and the relay moves on in a second post to the captured runner, where the reply runs. The
 * handles are linked through thread-local pointers, so they need no lock but must be destroyed on
 * their own thread, newest first.
 */
#include "engine/base/task/task_runner.h"

namespace base {
namespace {

thread_local SequencedTaskRunner::CurrentDefaultHandle* t_sequenced_handle = nullptr;
thread_local SingleThreadTaskRunner::CurrentDefaultHandle* t_single_thread_handle = nullptr;

// Carries a task and its reply. Moved into the posted task, then into the posted reply; whichever copy still
// holds the reply when destroyed sends it home to be destroyed there.
class PostTaskAndReplyRelay {
 public:
  PostTaskAndReplyRelay(OnceClosure task, OnceClosure reply, scoped_refptr<SequencedTaskRunner> reply_runner)
      : task_(std::move(task)), reply_(std::move(reply)), reply_runner_(std::move(reply_runner)) {}
  PostTaskAndReplyRelay(PostTaskAndReplyRelay&&) = default;
  PostTaskAndReplyRelay& operator=(PostTaskAndReplyRelay&&) = delete;

  ~PostTaskAndReplyRelay() {
    // An empty reply_ means that it moved on with another relay or has run, so nothing is left to
    // send home.
    if (!reply_ || reply_runner_->RunsTasksInCurrentSequence()) return;
    // If the home sequence is gone too, the reply dies here with the rejected task.
    reply_runner_->PostTask(BindOnce([](OnceClosure) {}, std::move(reply_)));
  }

  static void RunTaskAndPostReply(PostTaskAndReplyRelay relay) {
    std::move(relay.task_).Run();
    // Copied out first because the move below empties relay.reply_runner_. The local reference
    // also keeps the runner alive through the post, even if the post is refused and the relay
    // destroyed.
    scoped_refptr<SequencedTaskRunner> reply_runner = relay.reply_runner_;
    reply_runner->PostTask(BindOnce(&PostTaskAndReplyRelay::RunReply, std::move(relay)));
  }

  static void RunReply(PostTaskAndReplyRelay relay) { std::move(relay.reply_).Run(); }

 private:
  OnceClosure task_;
  OnceClosure reply_;
  scoped_refptr<SequencedTaskRunner> reply_runner_;
};

}  // namespace

bool TaskRunner::PostTaskAndReply(OnceClosure task, OnceClosure reply) {
  DCHECK(task);
  DCHECK(reply);
  PostTaskAndReplyRelay relay(std::move(task), std::move(reply), SequencedTaskRunner::CurrentDefaultHandle::Get());
  return PostTask(BindOnce(&PostTaskAndReplyRelay::RunTaskAndPostReply, std::move(relay)));
}

SequencedTaskRunner::CurrentDefaultHandle::CurrentDefaultHandle(scoped_refptr<SequencedTaskRunner> runner)
    : runner_(std::move(runner)), previous_(t_sequenced_handle) {
  CHECK(runner_);
  t_sequenced_handle = this;
}

SequencedTaskRunner::CurrentDefaultHandle::~CurrentDefaultHandle() {
  // Destroyed out of turn, an outer handle would leave the inner one holding a dangling previous_.
  CHECK(t_sequenced_handle == this) << "default task runner handles must be destroyed in reverse order";
  t_sequenced_handle = previous_;
}

scoped_refptr<SequencedTaskRunner> SequencedTaskRunner::CurrentDefaultHandle::Get() {
  CHECK(t_sequenced_handle) << "no default task runner on this thread";
  return t_sequenced_handle->runner_;
}

bool SequencedTaskRunner::CurrentDefaultHandle::IsSet() { return t_sequenced_handle != nullptr; }

// sequenced_handle_ is built from runner_, since the parameter is already moved from; this needs
// runner_ declared before it. Its constructor also stops the process on a null runner.
SingleThreadTaskRunner::CurrentDefaultHandle::CurrentDefaultHandle(scoped_refptr<SingleThreadTaskRunner> runner)
    : runner_(std::move(runner)), previous_(t_single_thread_handle), sequenced_handle_(runner_) {
  t_single_thread_handle = this;
}

SingleThreadTaskRunner::CurrentDefaultHandle::~CurrentDefaultHandle() {
  CHECK(t_single_thread_handle == this) << "default task runner handles must be destroyed in reverse order";
  t_single_thread_handle = previous_;
}

scoped_refptr<SingleThreadTaskRunner> SingleThreadTaskRunner::CurrentDefaultHandle::Get() {
  CHECK(t_single_thread_handle) << "no default single-thread task runner on this thread";
  return t_single_thread_handle->runner_;
}

bool SingleThreadTaskRunner::CurrentDefaultHandle::IsSet() { return t_single_thread_handle != nullptr; }

}  // namespace base
