// The engine's notices about a page that only report something: console messages, frames and views made and
// gone, the first layout.

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/render_view_host.h"
#include "src/binding/dictionary.h"
#include "src/binding/lazy_frame_property.h"
#include "src/browser/api/web_page.h"
#include "src/browser/api/web_page_event_names.h"

namespace api {

bool WebPage::DidAddMessageToConsole(content::WebContents* /*source*/, content::RenderFrameHost* /*frame*/,
                                     content::ConsoleMessageLevel level, const std::u16string& message, int32_t line_no,
                                     const std::u16string& source_id) {
  return Emit(page_events::kConsoleMessage, static_cast<int32_t>(level), message, line_no, source_id);
}

void WebPage::OnFirstNonEmptyLayout(content::RenderFrameHost* frame) {
  if (frame && web_contents() && frame == web_contents()->GetPrimaryMainFrame()) Emit(page_events::kReadyToShow);
}

}  // namespace api
