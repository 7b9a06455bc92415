/*
 * Hands child-process notifications from whichever thread reports them to one process-wide
 * observer list on the UI thread. Post packs the notification with its data into a task for that
 * thread, and Dispatch, run by the task, walks the list and picks the callback. No lock is taken
 * around the list here, so registration and the walk rely on staying on the UI thread.
 */
#include "engine/content/browser/browser_child_process_observer.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/observer_list.h"
#include "engine/content/browser/browser_thread.h"

namespace content {

namespace {

base::ObserverList<BrowserChildProcessObserver>& Observers() {
  // Never destroyed, so an observer that leaves late in the process's shutdown still finds a list
  // to leave.
  static base::NoDestructor<base::ObserverList<BrowserChildProcessObserver>> observers;
  return *observers;
}

}  // namespace

// static
void BrowserChildProcessObserver::Add(BrowserChildProcessObserver* observer) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  Observers().AddObserver(observer);
}

// static
void BrowserChildProcessObserver::Remove(BrowserChildProcessObserver* observer) {
  // Not checked for the thread: observers leave while the main thread's objects are torn down, which may be
  // after the UI thread has been forgotten.
  Observers().RemoveObserver(observer);
}

// static
void BrowserChildProcessObserver::Post(Notification notification, ChildProcessData data,
                                       const ChildProcessTerminationInfo& info) {
  // The local reference keeps the runner alive through the post, even if the registry forgets the
  // UI thread meanwhile.
  scoped_refptr<base::SingleThreadTaskRunner> ui = BrowserThread::GetTaskRunnerForThread(BrowserThread::UI);
  if (!ui) return;
  // The task holds its own `data` and `info`; Dispatch's references point into the task, so the
  // reporting host may be gone by then.
  ui->PostTask(base::BindOnce(&BrowserChildProcessObserver::Dispatch, notification, std::move(data), info));
}

// static
void BrowserChildProcessObserver::Dispatch(Notification notification, const ChildProcessData& data,
                                           const ChildProcessTerminationInfo& info) {
  for (BrowserChildProcessObserver& observer : Observers()) {
    switch (notification) {
      case Notification::kLaunchedAndConnected:
        observer.OnChildProcessLaunchedAndConnected(data);
        break;
      case Notification::kDisconnected:
        observer.OnChildProcessDisconnected(data);
        break;
      case Notification::kCrashed:
        observer.OnChildProcessCrashed(data, info);
        break;
      case Notification::kKilled:
        observer.OnChildProcessKilled(data, info);
        break;
    }
  }
}

}  // namespace content
