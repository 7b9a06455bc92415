// Editing in a page, find in page, focus and zoom.

#include "engine/content/browser/render_widget_host_view.h"
#include "engine/ui/views/widget/widget.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_texts.h"
#include "src/browser/page/zoom_controller.h"
#include "src/browser/window/platform_window.h"
#include "src/common/api/page_zoom.h"

namespace api {

// Applies script requests for selection, find, focus and zoom to the page's web contents. Each
// method tests web_contents() first, so on a page without one the commands do nothing and the
// queries give false or zero. Zoom is stored as a level in the page's ZoomController; the factor
// methods only convert and go through the level methods.
void WebPage::AdjustSelection(binding::CallArguments* args) {
  int32_t start = 0;
  int32_t end = 0;
  binding::Dictionary options;
  if (args->GetNext(&options)) {
    options.Get(page_texts::kSelectionStartOption, &start);
    options.Get(page_texts::kSelectionEndOption, &end);
  }
  if (web_contents()) web_contents()->AdjustSelectionByCharacterOffset(start, end, false);
}

uint32_t WebPage::FindInPage(binding::CallArguments* args) {
  std::u16string text;
  // Missing and empty text both throw, before a request id is used up.
  if (!args->GetNext(&text) || text.empty()) {
    args->ThrowErrorMessage(page_texts::kEmptyFindTextMessage);
    return 0;
  }
  // The id is returned at once and also passed to Find, so a caller can match later results to
  // this request. It is counted up even when there are no web contents to search.
  const uint32_t request_id = ++find_request_id_;
  content::WebContents::FindOptions options;
  binding::Dictionary dictionary;
  if (args->GetNext(&dictionary)) {
    dictionary.Get(page_texts::kFindForwardOption, &options.forward);
    dictionary.Get(page_texts::kFindMatchCaseOption, &options.match_case);
    dictionary.Get(page_texts::kFindNextOption, &options.find_next);
  }
  if (web_contents()) web_contents()->Find(static_cast<int>(request_id), text, options, false);
  return request_id;
}

void WebPage::StopFindInPage(content::StopFindAction action) {
  if (web_contents()) web_contents()->StopFinding(action);
}

// Focuses the page unless it is an embedded web view, which is left as it is.
void WebPage::RunPageCommand() {
  if (type_ != PageType::kWebView && web_contents()) web_contents()->Focus();
}

// Without a view, as when there are no web contents, the page counts as inactive.
bool WebPage::IsViewActive() {
  content::RenderWidgetHostView* view = web_contents() ? web_contents()->GetRenderWidgetHostView() : nullptr;
  if (!view) return false;
  // A page in an inactive window is not active whatever its view says; a background page has no window that
  // could be, and a page shown in no window answers from its view alone.
  if (type_ != PageType::kBackgroundPage && owner_window_ && owner_window_->widget() &&
      !owner_window_->widget()->IsActive()) {
    return false;
  }
  return view->IsShowing();
}

void WebPage::SetZoomLevel(double level) {
  if (web_contents()) browser::ZoomController::GetOrCreate(web_contents())->SetZoomLevel(level);
}

double WebPage::GetZoomLevel() {
  return web_contents() ? browser::ZoomController::GetOrCreate(web_contents())->GetZoomLevel() : 0;
}

void WebPage::SetZoomFactor(binding::ErrorRaiser errors, double factor) {
  // Written as a negated comparison so that NaN is refused too: NaN >= minimum is false, whereas a
  // plain "factor < minimum" test would let it through.
  if (!(factor >= kMinimumZoomFactor)) return errors.ThrowError(kZoomFactorTooSmallMessage);
  SetZoomLevel(ZoomFactorToZoomLevel(factor));
}

double WebPage::GetZoomFactor() { return ZoomLevelToZoomFactor(GetZoomLevel()); }

}  // namespace api
