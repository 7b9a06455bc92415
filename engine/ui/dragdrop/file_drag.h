#pragma once

// Dragging files out of the application, on the simulated desktop: the drag lasts until the desktop ends it,
// which here only the test controls do (EndFileDragForTesting). The thread's tasks run meanwhile, nested
// ones included, so whatever started the drag may be gone when it returns.
//
//   ui::RunFileDrag(files, icon);   // returns once the drag has ended

#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/ui/image.h"

namespace ui {

// Runs a drag of `files` shown with `icon` until it ends. A drag asked for while another runs ends at once.
// Main thread only.
void RunFileDrag(const std::vector<base::FilePath>& files, const gfx::Image& icon);

bool IsFileDragInProgress();

// Ends the drag in progress; the files it carried, none when no drag was in progress.
std::vector<base::FilePath> EndFileDragForTesting();

}  // namespace ui
