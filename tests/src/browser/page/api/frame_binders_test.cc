// The services a renderer's frame asks the main process for by name, over its connection as a renderer does:
// the application badge and the network hints; names nobody binds, and frames that do not exist, get their
// pipe closed. And a service worker's badge service, bound with the worker's record.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/simple_network_hints_handler.h"
#include "engine/content/common/badge_service.h"
#include "engine/content/common/network_hints.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/test/test_echo.h"
#include "engine/net/host_resolver.h"
#include "engine/net/net_errors.h"
#include "engine/ui/resource_bundle.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/system/badge_manager.h"
#include "tests/src/browser/page/api/page_test_fixture.h"

namespace api {
namespace {

class FrameBindersTest : public PageTest {
 protected:
  void SetUp() override {
    ui::ResourceBundle::InitSharedInstanceWithLocale("en-US");
    PageTest::SetUp();
    if (HasFatalFailure()) return;
    const net::Url url = WriteDocument("a.html", "<p>a");
    Run("globalThis.page = new webContents.WebContents({})");
    LoadPage(url);
    frame_ = WebPage::FromId(1)->web_contents()->GetPrimaryMainFrame();

    // The two ends of a renderer's connection: the main process's end takes the frames' requests as the
    // renderer's host does.
    auto [browser_socket, renderer_socket] = ipc::Channel::CreateSocketPair();
    browser_side_ = std::make_unique<ipc::Connection>(std::move(browser_socket), ipc::Connection::Side::kParent);
    renderer_side_ = std::make_unique<ipc::Connection>(std::move(renderer_socket), ipc::Connection::Side::kChild);
    browser_side_->set_bind_handler(base::BindRepeating(
        [](ipc::Connection* connection, int process_id, uint32_t routing_id, const std::string& name,
           uint32_t endpoint) {
          content::RenderFrameHostImpl* frame =
              content::RenderFrameHostImpl::FromID(process_id, static_cast<int>(routing_id));
          return frame && frame->BindRequestedInterface(name, *connection, endpoint);
        },
        browser_side_.get(), frame_->GetProcess()->GetID()));
    browser_side_->Start();
    renderer_side_->Start();
  }

  void TearDown() override {
    content::SimpleNetworkHintsHandler::SetLookupObserverForTesting({});
    net::HostResolver::SetHostMapForTesting({});
    // The self-owned ends hear that their remotes went before the loop goes.
    renderer_side_.reset();
    browser_side_.reset();
    base::RunLoop().RunUntilIdle();
    PageTest::TearDown();
    ui::ResourceBundle::CleanupSharedInstance();
  }

  // The renderer's frame `routing_id` asks for `remote`'s interface.
  template <typename Interface>
  void Ask(ipc::Remote<Interface>* remote, int routing_id) {
    ipc::BindInterface(*renderer_side_, static_cast<uint32_t>(routing_id), remote->BindNewPipeAndPassReceiver());
  }

  template <typename Interface>
  void WatchClose(ipc::Remote<Interface>* remote, std::optional<std::string>* reason) {
    remote->set_disconnect_with_reason_handler(base::BindOnce(
        [](std::optional<std::string>* out, uint32_t, const std::string& text) { *out = text; }, reason));
  }

  // Host lookups answer from the worker pool: runs the UI thread until `done` holds (a generous bound).
  void RunUntilTrue(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < give_up) {
      base::RunLoop().RunUntilIdle();
      std::this_thread::yield();
    }
    ASSERT_TRUE(done());
  }

  int BadgeCount() { return root_->application()->GetBadgeCount(); }
  browser::BadgeManager* Manager() {
    return browser::BadgeManagerFactory::GetForBrowserContext(frame_->GetProcess()->GetBrowserContext());
  }

  content::RenderFrameHost* frame_ = nullptr;
  std::unique_ptr<ipc::Connection> browser_side_;
  std::unique_ptr<ipc::Connection> renderer_side_;
};

TEST_F(FrameBindersTest, AFramesBadgeReachesTheApplicationAndABadgeOfZeroClosesItsConnection) {
  ipc::Remote<content::BadgeService> badge;
  ipc::Remote<content::BadgeService> other;
  Ask(&badge, frame_->GetRoutingID());
  Ask(&other, frame_->GetRoutingID());
  std::optional<std::string> closed;
  WatchClose(&badge, &closed);
  const struct {
    std::optional<uint64_t> number;  // empty: a badge without a number
    int count;
  } cases[] = {
      {7, 7},
      {std::nullopt, 0},
      {120, 120},
      // The whole 64-bit number crosses: beyond 32 bits it saturates rather than wrapping.
      {(uint64_t{1} << 32) + 3, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number ? std::to_string(*c.number) : "flag");
    badge->SetBadge(c.number ? content::BadgeValue::Number(*c.number) : content::BadgeValue::Flag());
    RunUntilTrue([&] { return BadgeCount() == c.count; });
  }
  ASSERT_NE(Manager(), nullptr);
  EXPECT_EQ(Manager()->connection_count(), 2u);

  badge->SetBadge(content::BadgeValue::Number(0));
  badge->SetBadge(content::BadgeValue::Number(9));  // never delivered
  RunUntilTrue([&] { return closed.has_value(); });
  EXPECT_EQ(closed, browser::kZeroBadgeBadMessage);
  EXPECT_EQ(BadgeCount(), INT32_MAX) << "the badge stays";
  EXPECT_EQ(Manager()->connection_count(), 1u);
  other->ClearBadge();
  RunUntilTrue([&] { return BadgeCount() == 0; });  // the frame's other connection still works
}

TEST_F(FrameBindersTest, NetworkHintsResolveEachHostThroughTheHostResolverAndAPreconnectChangesNothing) {
  net::HostResolver::SetHostMapForTesting({{"hinted.test", {"10.1.2.3"}}});
  std::vector<std::pair<std::string, int>> lookups;
  content::SimpleNetworkHintsHandler::SetLookupObserverForTesting(
      base::BindRepeating([](std::vector<std::pair<std::string, int>>* out, const std::string& host,
                             int error) { out->emplace_back(host, error); },
                          &lookups));
  ipc::Remote<content::NetworkHints> hints;
  Ask(&hints, frame_->GetRoutingID());
  bool closed = false;
  hints.set_disconnect_handler(base::BindOnce([](bool* closed) { *closed = true; }, &closed));

  hints->Preconnect(net::Url("https://hinted.test:8443/"), true);
  hints->PrefetchDns({"localhost", "hinted.test", "unmapped.invalid"});
  RunUntilTrue([&] { return lookups.size() == 3; });
  std::sort(lookups.begin(), lookups.end());
  EXPECT_EQ(lookups,
            (std::vector<std::pair<std::string, int>>{
                {"hinted.test", net::OK}, {"localhost", net::OK}, {"unmapped.invalid", net::ERR_NAME_NOT_RESOLVED}}));

  // The pipe stays the frame's: a later hint is answered too.
  hints->PrefetchDns({"hinted.test"});
  RunUntilTrue([&] { return lookups.size() == 4; });
  EXPECT_FALSE(closed);
}

TEST_F(FrameBindersTest, AnUnknownNameOrAFrameThatDoesNotExistGetsItsPipeClosed) {
  // What no binder serves for the main frame, and the badge for a frame the process does not have.
  ipc::Remote<ipc::TestEcho> unknown;
  ipc::Remote<content::BadgeService> no_frame;
  bool unknown_closed = false;
  bool no_frame_closed = false;
  unknown.set_disconnect_handler(base::BindOnce([](bool* closed) { *closed = true; }, &unknown_closed));
  no_frame.set_disconnect_handler(base::BindOnce([](bool* closed) { *closed = true; }, &no_frame_closed));
  Ask(&unknown, frame_->GetRoutingID());
  Ask(&no_frame, frame_->GetRoutingID() + 100);
  no_frame->SetBadge(content::BadgeValue::Number(4));
  RunUntilTrue([&] { return unknown_closed && no_frame_closed; });
  EXPECT_EQ(BadgeCount(), 0);
}

TEST_F(FrameBindersTest, AServiceWorkersBadgeIsBoundWhileItsRenderProcessHasAHost) {
  content::BrowserContext* profile = frame_->GetProcess()->GetBrowserContext();
  const content::ServiceWorkerInfo workers[] = {
      {frame_->GetProcess()->GetID(), net::Url("https://app.example/sw/")},
      {frame_->GetProcess()->GetID() + 1000, net::Url("https://app.example/gone/")},
  };
  content::BinderMapWithContext<const content::ServiceWorkerInfo&> map;
  browser_client_.RegisterServiceWorkerBinders(profile, workers[0], map);
  EXPECT_EQ(map.size(), 1u);

  ipc::Remote<content::BadgeService> live;
  ipc::Remote<content::BadgeService> hostless;
  bool hostless_closed = false;
  hostless.set_disconnect_handler(base::BindOnce([](bool* closed) { *closed = true; }, &hostless_closed));
  content::GenericPendingReceiver live_receiver(live.BindNewPipeAndPassReceiver());
  content::GenericPendingReceiver hostless_receiver(hostless.BindNewPipeAndPassReceiver());
  ASSERT_TRUE(map.TryBind(workers[0], live_receiver));
  ASSERT_TRUE(map.TryBind(workers[1], hostless_receiver));

  live->SetBadge(content::BadgeValue::Number(5));
  hostless->SetBadge(content::BadgeValue::Number(6));
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(BadgeCount(), 5);
  EXPECT_TRUE(hostless_closed);
  ASSERT_NE(Manager(), nullptr);
  EXPECT_EQ(Manager()->connection_count(), 1u);
}

}  // namespace
}  // namespace api
