#include "src/browser/test_controls/page_request_controls.h"

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/browser/web_contents.h"
#include "engine/ui/dragdrop/file_drag.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/module_exports.h"
#include "src/browser/page/api/web_page.h"

namespace test_controls {
namespace {

// How many times the page's renderer preferences were sent to its renderer; -1 for a page that has gone.
int RendererPreferencePushes(api::WebPage* page) {
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  return contents ? contents->GetRendererPrefsPushCountForTesting() : -1;
}

// The editing commands the page's engine page ran, oldest first.
std::vector<std::string> PageEditCommands(api::WebPage* page) {
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  return contents ? contents->GetEditCommandLogForTesting() : std::vector<std::string>();
}

std::vector<base::FilePath>& EndedFileDrag() {
  static base::NoDestructor<std::vector<base::FilePath>> files;
  return *files;
}

// A drag blocks the script that began it: it is ended from a task posted now, which runs during the drag
// (after the tasks posted before it). The files it carried are kept for endedFileDrag.
void EndFileDragFromTask() {
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce([] { EndedFileDrag() = ui::EndFileDragForTesting(); }));
}

// The files of the drag the last posted task ended (none when no drag was in progress then).
std::vector<base::FilePath> TakeEndedFileDrag() { return std::move(EndedFileDrag()); }

}  // namespace

void AddPageRequestControls(binding::ModuleExports& members) {
  members.SetMethod("rendererPreferencePushes", &RendererPreferencePushes);
  members.SetMethod("pageEditCommands", &PageEditCommands);
  members.SetMethod("endFileDragFromTask", &EndFileDragFromTask);
  members.SetMethod("takeEndedFileDrag", &TakeEndedFileDrag);
}

}  // namespace test_controls
