#pragma once

// Tells a sequence when a file descriptor becomes readable or writable, without blocking it.
//
//   std::unique_ptr<base::FdWatcher> watch =
//       base::FdWatcher::Watch(socket, base::FdWatcher::Mode::kReadable,
//                              base::BindRepeating(&Channel::OnReadable, base::Unretained(this)));
//
// Where the sequence is a thread whose task loop can wait on descriptors (a SingleThreadTaskExecutor's), that
// loop waits on the watched descriptor together with its queue and posts the callback to itself: no other
// thread sees the readiness, and a message on a socket costs no thread switch. Elsewhere one process-wide
// thread waits on the descriptor with epoll and posts the callback to the sequence that started the watch.
// Either way the callback is a task of that sequence, queued behind the tasks posted before the readiness was
// seen; a loop busy with tasks looks at its descriptors every few tasks and whenever its queue is empty.
//
// A watch fires once per readiness: it is armed again only after the callback has run, so a callback that
// leaves data unread is called again, and one that has read everything is not. Destroying the watch stops it
// at once, on its own sequence: a callback already posted does not run.
//
// The watch keeps a duplicate of the descriptor, so the same descriptor may be watched for reading and for
// writing at the same time, and closing the original while the watch lives is harmless.

#include <memory>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"

namespace base {

namespace internal {
class DescriptorWatchSet;
}

class FdWatcher {
 public:
  enum class Mode { kReadable, kWritable };

  // Must be called on a sequence with a current default task runner. Stops the process when the descriptor
  // cannot be watched (not open, or not pollable).
  static std::unique_ptr<FdWatcher> Watch(int fd, Mode mode, RepeatingClosure callback);

  FdWatcher(const FdWatcher&) = delete;
  FdWatcher& operator=(const FdWatcher&) = delete;
  ~FdWatcher();

  // Shared by a watch and the tasks posted for it; public only for the watching thread in the .cc file.
  class State;

 private:
  FdWatcher(scoped_refptr<State> state, scoped_refptr<internal::DescriptorWatchSet> loop_set);

  const scoped_refptr<State> state_;
  // The watching thread's own set, or null when the process-wide thread watches.
  const scoped_refptr<internal::DescriptorWatchSet> loop_set_;
};

}  // namespace base
