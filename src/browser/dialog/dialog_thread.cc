/*
 * The caller's task runner is captured before the detached thread starts, because inside that
 * thread the current default would no longer be the caller's.
 */
#include "src/browser/dialog/dialog_thread.h"

#include <thread>

#include "engine/base/task/task_runner.h"

namespace browser {

void RunOnDialogThread(base::OnceClosure dialog, base::OnceClosure reply) {
  scoped_refptr<base::SingleThreadTaskRunner> home = base::SingleThreadTaskRunner::CurrentDefaultHandle::Get();
  std::thread([dialog = std::move(dialog), reply = std::move(reply), home = std::move(home)]() mutable {
    std::move(dialog).Run();
    home->PostTask(std::move(reply));
  }).detach();
}

}  // namespace browser
