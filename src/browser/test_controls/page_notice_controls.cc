#include "src/browser/test_controls/page_notice_controls.h"

#include <string>

#include "engine/base/files/file_path.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/render_view_host.h"
#include "engine/content/browser/web_contents_impl.h"
#include "src/binding/call_arguments.h"
#include "src/binding/module_exports.h"
#include "src/browser/page/api/web_page.h"

namespace test_controls {
namespace {

// notifyPage(page, notice, ...arguments): the page's engine page hears `notice` from its renderer:
//   "target-url" (url), "zoom" (zoomIn), "context-menu" (x, y, linkUrl) in the main frame, "audible" (audible),
//   "media" (playing), "plugin-crashed" (path, pid).
// False for a page that has gone, another notice or arguments of other types.
bool NotifyPage(binding::CallArguments* args) {
  api::WebPage* page = nullptr;
  std::string notice;
  if (!args->GetNext(&page) || !args->GetNext(&notice) || !page || !page->web_contents()) return false;
  auto* contents = static_cast<content::WebContentsImpl*>(page->web_contents());
  bool flag = false;
  std::string text;
  if (notice == "target-url" && args->GetNext(&text)) {
    contents->OnUpdateTargetUrl(net::Url(text));
  } else if (notice == "zoom" && args->GetNext(&flag)) {
    contents->OnZoomRequest(flag);
  } else if (notice == "context-menu") {
    content::ContextMenuParams params;
    if (!args->GetNext(&params.x) || !args->GetNext(&params.y) || !args->GetNext(&text)) return false;
    params.link_url = net::Url(text);
    auto* frame = static_cast<content::RenderFrameHostImpl*>(contents->GetPrimaryMainFrame());
    params.frame_process_id = frame->GetProcess() ? frame->GetProcess()->GetID() : -1;
    params.frame_routing_id = frame->GetRoutingID();
    params.page_url = contents->GetLastCommittedURL();
    contents->OnContextMenu(frame, params);
  } else if (notice == "audible" && args->GetNext(&flag)) {
    contents->OnAudibleChanged(flag);
  } else if (notice == "media" && args->GetNext(&flag)) {
    contents->OnMediaPlayingChanged(flag);
  } else if (notice == "plugin-crashed" && args->GetNext(&text)) {
    int32_t pid = 0;
    if (!args->GetNext(&pid)) return false;
    contents->OnPluginCrashed(base::FilePath(text), pid);
  } else {
    return false;
  }
  return true;
}

// How many times the page's current render view was asked to report its preferred size; -1 without one.
int PreferredSizeModeRequests(api::WebPage* page) {
  content::RenderViewHost* view = page && page->web_contents() ? page->web_contents()->GetRenderViewHost() : nullptr;
  return view ? view->preferred_size_mode_requests() : -1;
}

}  // namespace

void AddPageNoticeControls(binding::ModuleExports& members) {
  members.SetMethod("notifyPage", &NotifyPage);
  members.SetMethod("preferredSizeModeRequests", &PreferredSizeModeRequests);
}

}  // namespace test_controls
