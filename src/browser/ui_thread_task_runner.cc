/*
 * Hands out the UI thread's task runner, or the calling thread's default one while the UI thread
 * has none.
 */
#include "src/browser/ui_thread_task_runner.h"

#include "engine/content/browser/browser_thread.h"

namespace browser {

scoped_refptr<base::SingleThreadTaskRunner> GetUIThreadTaskRunner() {
  scoped_refptr<base::SingleThreadTaskRunner> runner =
      content::BrowserThread::GetTaskRunnerForThread(content::BrowserThread::UI);
  return runner ? runner : base::SingleThreadTaskRunner::CurrentDefaultHandle::Get();
}

}  // namespace browser
