// The zoom requests of a page's renderer frames: a temporary level, and the page's level asked synchronously.

#include <algorithm>
#include <cmath>
#include <utility>

#include "src/browser/page/api/web_page.h"
#include "src/browser/page/zoom_controller.h"
#include "src/common/api/page_zoom.h"

namespace api {
namespace {

// The highest factor a renderer's request sets: a page's own scripts cannot zoom it without bound.
constexpr double kMaximumZoomFactorFromRenderer = 5;

}  // namespace

void WebPage::SetTemporaryZoomLevel(double level) {
  if (std::isnan(level) || !web_contents()) return;
  const double lowest = ZoomFactorToZoomLevel(kMinimumZoomFactor);
  const double highest = ZoomFactorToZoomLevel(kMaximumZoomFactorFromRenderer);
  browser::ZoomController::GetOrCreate(web_contents())->SetZoomLevel(std::clamp(level, lowest, highest));
}

void WebPage::GetZoomLevelForRenderer(base::OnceCallback<void(double)> reply) {
  if (!reply) return;
  const double level = web_contents() ? browser::ZoomController::GetOrCreate(web_contents())->GetZoomLevel() : 0;
  std::move(reply).Run(level);
}

}  // namespace api
