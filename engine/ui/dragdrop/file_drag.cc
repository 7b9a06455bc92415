/*
 * Blocks the caller in a nested run loop while a drag lasts; g_drag points at the state on
 * RunFileDrag's stack, where a task running inside that loop finds it and ends the drag.
 */
#include "engine/ui/dragdrop/file_drag.h"

#include "engine/base/functional/callback.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/run_loop.h"

namespace ui {
namespace {

struct DragInProgress {
  std::vector<base::FilePath> files;
  base::OnceClosure quit;
};

DragInProgress* g_drag = nullptr;

}  // namespace

void RunFileDrag(const std::vector<base::FilePath>& files, const gfx::Image& /*icon*/) {
  DCHECK_ON_MAIN_THREAD();
  if (g_drag) return;
  base::RunLoop loop(base::RunLoop::Type::kNestableTasksAllowed);
  DragInProgress drag{files, loop.QuitClosure()};
  g_drag = &drag;
  loop.Run();
  g_drag = nullptr;
}

bool IsFileDragInProgress() { return g_drag != nullptr; }

std::vector<base::FilePath> EndFileDragForTesting() {
  DCHECK_ON_MAIN_THREAD();
  if (!g_drag || !g_drag->quit) return {};
  // Running the closure uses it up, so a second call before the loop unwinds returns an empty
  // list.
  std::move(g_drag->quit).Run();
  return g_drag->files;
}

}  // namespace ui
