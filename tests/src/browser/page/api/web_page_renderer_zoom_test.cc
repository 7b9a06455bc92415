// A renderer frame's page services in the main process: the temporary zoom level it sets, kept within the
// page's zoom range, and its synchronous zoom query, unanswered once the frame's page has no page object.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/base/task/run_loop.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/ipc/remote.h"
#include "src/browser/page/api/web_page.h"
#include "src/common/api/page_zoom.h"
#include "src/common/page_ipc/frame_utility_api.h"
#include "tests/src/browser/page/api/page_test_fixture.h"

namespace api {
namespace {

class WebPageRendererZoomTest : public PageTest {
 protected:
  void TearDown() override {
    base::RunLoop().RunUntilIdle();
    PageTest::TearDown();
  }

  void SetUpPage() {
    const net::Url url = WriteDocument("a.html", "<p>a");
    Run("globalThis.page = new webContents.WebContents({})");
    LoadPage(url);
    frame_ = static_cast<content::RenderFrameHostImpl*>(WebPage::FromId(1)->web_contents()->GetPrimaryMainFrame());
  }

  // A fresh pipe for one request, as the renderer opens one.
  void Bind(content::RenderFrameHostImpl* frame, ipc::Remote<page_ipc::FrameUtilityApi>* utility) {
    content::GenericPendingReceiver receiver(utility->BindNewPipeAndPassReceiver());
    EXPECT_TRUE(frame->associated_registry().TryBindInterface(receiver));
  }

  void SetLevel(double level) {
    ipc::Remote<page_ipc::FrameUtilityApi> utility;
    Bind(frame_, &utility);
    utility->SetTemporaryZoom(level);
    base::RunLoop().RunUntilIdle();
  }

  // The answer to one zoom query, none when it is dropped.
  std::optional<double> QueryLevel(content::RenderFrameHostImpl* frame) {
    std::optional<double> answer;
    ipc::Remote<page_ipc::FrameUtilityApi> utility;
    Bind(frame, &utility);
    utility->QueryZoomLevel(
        base::BindOnce([](std::optional<double>* answer, double level) { *answer = level; }, &answer));
    base::RunLoop().RunUntilIdle();
    return answer;
  }

  content::RenderFrameHostImpl* frame_ = nullptr;
};

TEST_F(WebPageRendererZoomTest, ATemporaryLevelIsKeptWithinThePagesRangeAndAnswersTheQuery) {
  SetUpPage();
  EXPECT_EQ(QueryLevel(frame_), 0) << "a page starts unzoomed";
  const double lowest = ZoomFactorToZoomLevel(kMinimumZoomFactor);
  const double highest = ZoomFactorToZoomLevel(5);
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double sent;
    double kept;
  } cases[] = {
      {1.5, 1.5},    {-2, -2},          {lowest, lowest},    {highest, highest},
      {40, highest}, {-40, lowest},     {infinity, highest}, {-infinity, lowest},
      {3, 3},        {std::nan(""), 3},  // not a number: refused, the level stays
  };
  for (const auto& each : cases) {
    SetLevel(each.sent);
    std::optional<double> answer = QueryLevel(frame_);
    ASSERT_TRUE(answer.has_value()) << "sent " << each.sent;
    EXPECT_DOUBLE_EQ(*answer, each.kept) << "sent " << each.sent;
  }
}

TEST_F(WebPageRendererZoomTest, AQueryOfAFrameWhosePageHasNoPageObjectIsDropped) {
  SetUpPage();
  SetLevel(2);
  ipc::Remote<page_ipc::FrameUtilityApi> utility;
  Bind(frame_, &utility);
  Run("page.destroy()");
  RunUntil("page.isPageDestroyed()");
  std::optional<double> answer;
  utility->SetTemporaryZoom(4);
  utility->QueryZoomLevel(
      base::BindOnce([](std::optional<double>* answer, double level) { *answer = level; }, &answer));
  base::RunLoop().RunUntilIdle();
  EXPECT_FALSE(answer.has_value()) << "answered " << answer.value_or(-1);
}

}  // namespace
}  // namespace api
