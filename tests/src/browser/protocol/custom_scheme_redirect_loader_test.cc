// A redirected custom-scheme request waits for its client to follow, then starts again through the factory that
// served it, with the same loader and client; without a follow it ends quietly, without its factory with -2.

#include "src/browser/protocol/custom_scheme_redirect_loader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/net/net_errors.h"
#include "engine/net/redirect_util.h"
#include "tests/src/browser/protocol/recording_loader_client.h"

namespace browser {
namespace {

// The tests hold both ends of a redirected load: the page's loader remote and recording client on
// one side, the target factory on the other, joined by pipes on a single thread. StartRedirect
// hands these ends to the waiting loader. A follow makes it call the target's
// CreateLoaderAndStart, which keeps the request and both pipe ends, so the test can play the
// restarted load itself. Calls over the pipes arrive as tasks, so the loop has to run idle before
// a result is checked. Closing the page's remote or the target's receiver instead gives the two
// endings without a restart.
class RecordingLoader : public net::UrlLoader {
 public:
  void FollowRedirect(std::vector<std::string>, net::HttpRequestHeaders) override {}
  void SetPriority(int32_t value, int32_t) override { priority = value; }
  void PauseReadingBodyFromNet() override {}
  void ResumeReadingBodyFromNet() override {}

  ipc::Receiver<net::UrlLoader> receiver{this};
  int priority = 0;
};

// The factory that served the request; keeps what a restart hands it.
class TargetFactory : public net::UrlLoaderFactory {
 public:
  void CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t request_id, uint32_t,
                            const net::ResourceRequest& request, ipc::PendingRemote<net::UrlLoaderClient> client,
                            const net::TrafficAnnotation&) override {
    restarted = request;
    restarted_id = request_id;
    loader_end = std::move(loader);
    client_end = std::move(client);
  }
  void Clone(ipc::PendingReceiver<net::UrlLoaderFactory>) override {}

  ipc::Receiver<net::UrlLoaderFactory> receiver{this};
  std::optional<net::ResourceRequest> restarted;
  int32_t restarted_id = 0;
  ipc::PendingReceiver<net::UrlLoader> loader_end;
  ipc::PendingRemote<net::UrlLoaderClient> client_end;
};

class CustomSchemeRedirectLoaderTest : public testing::Test {
 protected:
  // Starts the waiting loader for a POST with a body that `status` redirects to app://h/next.
  void StartRedirect(int status) {
    request_.method = "POST";
    request_.url = net::Url("app://h/form");
    request_.headers.SetHeader("Content-Type", "text/plain");
    request_.request_body = base::MakeRefCounted<net::ResourceRequestBody>();
    request_.request_body->AppendBytes({'a', 'b', 'c'});
    // The redirect is worked out from the request and the status, so the request has to be
    // complete before this call. The 7 is the request id, which a restart must repeat; it differs
    // from the initial 0 of restarted_id, so a match shows that it was passed on.
    CustomSchemeRedirectLoader::Start(net::ComputeRedirectInfo(request_, status, net::Url("app://h/next")),
                                      loader_.BindNewPipeAndPassReceiver(), 7, 0, request_,
                                      client_.receiver.BindNewPipeAndPassRemote(), net::TrafficAnnotation(),
                                      target_.receiver.BindNewPipeAndPassRemote());
    base::RunLoop().RunUntilIdle();
  }

  // Declared first and so destroyed last: the pipe ends in the members below close while the
  // executor still exists.
  base::SingleThreadTaskExecutor executor_;
  net::ResourceRequest request_;
  ipc::Remote<net::UrlLoader> loader_;
  RecordingLoaderClient client_;
  TargetFactory target_;
};

TEST_F(CustomSchemeRedirectLoaderTest, FollowingRestartsThroughTheTargetWithTheSameEnds) {
  // 303 turns the POST into a GET and drops its body, while 307 repeats method and body unchanged.
  for (const auto& [status, method, body_kept] :
       std::vector<std::tuple<int, std::string, bool>>{{303, "GET", false}, {307, "POST", true}}) {
    // The target serves both rounds; without this the 303 round's request would still be here when
    // the 307 round checks that nothing has restarted yet.
    target_.restarted.reset();
    StartRedirect(status);
    EXPECT_FALSE(target_.restarted);
    loader_->FollowRedirect({}, net::HttpRequestHeaders());
    base::RunLoop().RunUntilIdle();
    // Fatal on failure, because the lines below dereference the optional.
    ASSERT_TRUE(target_.restarted) << status;
    EXPECT_EQ(target_.restarted->url.spec(), "app://h/next");
    EXPECT_EQ(target_.restarted->method, method);
    EXPECT_EQ(target_.restarted->request_body != nullptr, body_kept);
    EXPECT_EQ(target_.restarted_id, 7);
    // The page's loader now reaches the restarted load, and the client is the page's.
    RecordingLoader restarted_loader;
    restarted_loader.receiver.Bind(std::move(target_.loader_end));
    // Sent on the remote the page has held since the start, so priority 3 arrives only if the
    // restart passed on that same loader pipe.
    loader_->SetPriority(3, 0);
    ipc::Remote<net::UrlLoaderClient> client(std::move(target_.client_end));
    client->OnComplete(net::UrlLoaderCompletionStatus(net::OK));
    base::RunLoop().RunUntilIdle();
    EXPECT_EQ(client_.completion, net::OK);
    EXPECT_EQ(restarted_loader.priority, 3);
    // The next round binds these same members again, and binding needs them unbound. The
    // completion is cleared too, or the first round's OK would satisfy the second round's check.
    client_.completion.reset();
    client_.receiver.reset();
    loader_.reset();
    target_.receiver.reset();
  }
}

TEST_F(CustomSchemeRedirectLoaderTest, APageThatGoesLeavesNoCompletion) {
  StartRedirect(302);
  // The client's receiver stays bound, so a completion sent after the page's loader has gone would
  // still be recorded below.
  loader_.reset();
  base::RunLoop().RunUntilIdle();
  EXPECT_FALSE(target_.restarted);
  EXPECT_FALSE(client_.completion);
}

TEST_F(CustomSchemeRedirectLoaderTest, AFactoryThatGoesCompletesWithFailed) {
  StartRedirect(302);
  // The factory goes while the redirect still waits and no follow has been sent; the client hears
  // of it all the same.
  target_.receiver.reset();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(client_.completion, net::ERR_FAILED);
}

}  // namespace
}  // namespace browser
