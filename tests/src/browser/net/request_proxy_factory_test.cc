// The proxy factory in front of a test factory, with hooks that answer as each test says: pass-through without
// listeners (no id), the stage order, a listener's redirect before anything is sent, blocking, a requester that
// goes while a listener decides, consecutive ids across factories, and a factory that stays while its request
// runs after its receivers and target went.

#include "src/browser/net/request_proxy_factory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/process/command_line.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/net/net_errors.h"
#include "src/browser/net/proxied_request.h"
#include "tests/support/test_url_loader_factory.h"

namespace browser {
namespace {

// Records every hook call as "<event> <id> <url>"; blocking hooks answer at once with `answer` unless `hold` is
// set, when the completion is kept.
class FakeHooks : public WebRequestHooks {
 public:
  bool HasListeners() const override { return listening; }
  int32_t RunStartListener(const RequestDescriptor& descriptor, const net::ResourceRequest&, Completion completion,
                           net::Url* redirect_url) override {
    Note("start", descriptor);
    if (hold) {
      held = std::move(completion);
      return net::ERR_IO_PENDING;
    }
    if (redirect.is_valid() && descriptor.url != redirect) *redirect_url = redirect;
    return start_result;
  }
  int32_t RunHeadersListener(const RequestDescriptor& descriptor, const net::ResourceRequest&,
                             HeaderChange header_change, net::HttpRequestHeaders* headers) override {
    Note("headers", descriptor);
    headers->SetHeader("x-token", "7");
    std::move(header_change).Run({}, {"x-token"}, net::OK);
    return net::ERR_IO_PENDING;
  }
  int32_t RunResponseListener(const RequestDescriptor& descriptor, const net::ResourceRequest&, Completion,
                              const scoped_refptr<net::HttpResponseHeaders>&,
                              scoped_refptr<net::HttpResponseHeaders>*) override {
    Note("response", descriptor);
    return net::OK;
  }
  void ReportHeadersSent(const RequestDescriptor& descriptor, const net::ResourceRequest&,
                         const net::HttpRequestHeaders&) override {
    Note("sent", descriptor);
  }
  void ReportRedirect(const RequestDescriptor& descriptor, const net::ResourceRequest&, const net::Url&) override {
    Note("redirect", descriptor);
  }
  void ReportResponseBegin(const RequestDescriptor& descriptor, const net::ResourceRequest&) override {
    Note("begin", descriptor);
  }
  void ReportFinish(const RequestDescriptor& descriptor, const net::ResourceRequest&, int32_t error) override {
    Note("finish", descriptor, error);
  }
  void ReportFailure(const RequestDescriptor& descriptor, const net::ResourceRequest&, int32_t error) override {
    Note("failure", descriptor, error);
  }
  void ForgetRequest(const RequestDescriptor& descriptor) override { Note("forget", descriptor); }

  void Note(const std::string& event, const RequestDescriptor& descriptor, std::optional<int32_t> error = {}) {
    events.push_back(event + " " + std::to_string(descriptor.id) + " " + descriptor.url.spec() +
                     (error ? " " + std::to_string(*error) : ""));
  }

  bool listening = true;
  bool hold = false;
  int32_t start_result = net::OK;
  net::Url redirect;
  Completion held;
  std::vector<std::string> events;
  base::WeakPtrFactory<WebRequestHooks> weak_factory{this};
};

// Follows every redirect, as the engine's fetches do.
class Requester : public net::UrlLoaderClient {
 public:
  void OnReceiveRedirect(const net::RedirectInfo& info, net::UrlResponseHead head) override {
    redirects.push_back(std::to_string(head.headers ? head.headers->response_code() : 0) + " " + info.new_url.spec());
    loader->FollowRedirect({}, net::HttpRequestHeaders());
  }
  void OnReceiveResponse(net::UrlResponseHead, ipc::DataPipeConsumerHandle, std::optional<std::string>) override {
    responded = true;
  }
  void OnComplete(const net::UrlLoaderCompletionStatus& status) override { completion = status.error_code; }

  ipc::Remote<net::UrlLoader> loader;
  ipc::Receiver<net::UrlLoaderClient> receiver{this};
  std::vector<std::string> redirects;
  bool responded = false;
  std::optional<int> completion;
};

class RequestProxyFactoryTest : public testing::Test {
 protected:
  RequestProxyFactoryTest() { slot_->set_hooks(hooks_.weak_factory.GetWeakPtr()); }

  void MakeProxy(ipc::Remote<net::UrlLoaderFactory>& proxy) {
    RequestProxyFactory::Create(slot_, nullptr, 4, 9, &counter_, 1, proxy.BindNewPipeAndPassReceiver(),
                                target_.MakeRemote());
  }

  void Load(ipc::Remote<net::UrlLoaderFactory>& proxy, Requester& requester, const std::string& url,
            uint32_t options = 0) {
    net::ResourceRequest request;
    request.url = net::Url(url);
    proxy->CreateLoaderAndStart(requester.loader.BindNewPipeAndPassReceiver(), 11, options, request,
                                requester.receiver.BindNewPipeAndPassRemote(), net::TrafficAnnotation());
    base::RunLoop().RunUntilIdle();
  }

  base::SingleThreadTaskExecutor executor_;
  FakeHooks hooks_;
  scoped_refptr<WebRequestHooksSlot> slot_ = base::MakeRefCounted<WebRequestHooksSlot>();
  uint64_t counter_ = 0;
  testing_support::TestUrlLoaderFactory target_;
};

TEST_F(RequestProxyFactoryTest, WithoutListenersRequestsPassWithoutIds) {
  hooks_.listening = false;
  target_.Serve("http://a.test/", "text/plain", "a");
  ipc::Remote<net::UrlLoaderFactory> proxy;
  MakeProxy(proxy);
  Requester requester;
  Load(proxy, requester, "http://a.test/");
  EXPECT_EQ(requester.completion, net::OK);
  EXPECT_EQ(counter_, 0u);
  EXPECT_TRUE(hooks_.events.empty());
  // The object going counts as no listeners too.
  hooks_.listening = true;
  hooks_.weak_factory.InvalidateWeakPtrs();
  Requester second;
  Load(proxy, second, "http://a.test/");
  EXPECT_EQ(second.completion, net::OK);
  EXPECT_EQ(counter_, 0u);
}

TEST_F(RequestProxyFactoryTest, StagesRunInOrderAndHeadersReachTheNetwork) {
  target_.Serve("http://a.test/", "text/plain", "a");
  ipc::Remote<net::UrlLoaderFactory> proxy;
  MakeProxy(proxy);
  Requester requester;
  Load(proxy, requester, "http://a.test/");
  EXPECT_EQ(requester.completion, net::OK);
  EXPECT_TRUE(requester.responded);
  const std::vector<std::string> expected = {
      "start 1 http://a.test/", "headers 1 http://a.test/",  "sent 1 http://a.test/",  "response 1 http://a.test/",
      "begin 1 http://a.test/", "finish 1 http://a.test/ 0", "forget 1 http://a.test/"};
  EXPECT_EQ(hooks_.events, expected);
  ASSERT_EQ(target_.records.size(), 1u);
  EXPECT_EQ(target_.records[0].headers.GetHeader("x-token"), "7");
}

TEST_F(RequestProxyFactoryTest, AStartRedirectIsA307BeforeAnythingIsSent) {
  hooks_.redirect = net::Url("http://a.test/new");
  target_.Serve("http://a.test/new", "text/plain", "new");
  ipc::Remote<net::UrlLoaderFactory> proxy;
  MakeProxy(proxy);
  Requester requester;
  Load(proxy, requester, "http://a.test/old");
  EXPECT_EQ(requester.redirects, std::vector<std::string>{"307 http://a.test/new"});
  EXPECT_EQ(target_.requests, std::vector<std::string>{"http://a.test/new"});
  EXPECT_EQ(requester.completion, net::OK);
  EXPECT_EQ(hooks_.events[0], "start 1 http://a.test/old");
  EXPECT_EQ(hooks_.events[1], "redirect 1 http://a.test/old");
  EXPECT_EQ(hooks_.events[2], "start 1 http://a.test/new");
}

TEST_F(RequestProxyFactoryTest, ABlockedRequestFailsWithoutTraffic) {
  hooks_.start_result = net::ERR_BLOCKED_BY_CLIENT;
  ipc::Remote<net::UrlLoaderFactory> proxy;
  MakeProxy(proxy);
  Requester requester;
  Load(proxy, requester, "http://a.test/ads.js");
  EXPECT_EQ(requester.completion, net::ERR_BLOCKED_BY_CLIENT);
  EXPECT_TRUE(target_.requests.empty());
  EXPECT_EQ(hooks_.events,
            (std::vector<std::string>{"start 1 http://a.test/ads.js", "failure 1 http://a.test/ads.js -20",
                                      "forget 1 http://a.test/ads.js"}));
}

TEST_F(RequestProxyFactoryTest, ARequesterThatGoesWhileAListenerDecidesAborts) {
  hooks_.hold = true;
  ipc::Remote<net::UrlLoaderFactory> proxy;
  MakeProxy(proxy);
  Requester requester;
  Load(proxy, requester, "http://a.test/slow");
  requester.loader.reset();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(hooks_.events.back(), "forget 1 http://a.test/slow");
  EXPECT_EQ(hooks_.events[1], "failure 1 http://a.test/slow -3");
  // The late answer finds nothing to continue.
  std::move(hooks_.held).Run(net::OK);
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(target_.requests.empty());
}

TEST_F(RequestProxyFactoryTest, IdsFollowOneCounterAcrossFactoriesAndTheFactoryOutlivesItsEnds) {
  target_.Serve("http://a.test/", "text/plain", "a");
  ipc::Remote<net::UrlLoaderFactory> first;
  MakeProxy(first);
  ipc::Remote<net::UrlLoaderFactory> second;
  MakeProxy(second);
  Requester one, two;
  Load(first, one, "http://a.test/");
  Load(second, two, "http://a.test/");
  EXPECT_EQ(one.completion, net::OK);
  EXPECT_EQ(two.completion, net::OK);
  EXPECT_EQ(counter_, 2u);
  EXPECT_EQ(hooks_.events[7], "start 2 http://a.test/");

  // A held request keeps its factory after the factory's receiver went; with the receivers the target went too,
  // so the request, which has no network loader yet, ends as failed.
  hooks_.events.clear();
  hooks_.hold = true;
  Requester held;
  Load(first, held, "http://a.test/");
  first.reset();
  base::RunLoop().RunUntilIdle();
  hooks_.hold = false;
  std::move(hooks_.held).Run(net::OK);
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(held.completion, net::ERR_FAILED);
  EXPECT_EQ(hooks_.events.back(), "forget 3 http://a.test/");
}

TEST_F(RequestProxyFactoryTest, UnthrottledHostsGetPriorityAndTheLoadFlag) {
  if (!base::CommandLine::InitializedForCurrentProcess()) base::CommandLine::Init(0, nullptr);
  base::CommandLine::ForCurrentProcess()->AppendSwitchASCII(kUnthrottledHostsSwitch, " other.test , api.test");
  hooks_.listening = false;
  target_.Serve("http://x.api.test/", "text/plain", "x");
  target_.Serve("http://api.test.evil/", "text/plain", "y");
  ipc::Remote<net::UrlLoaderFactory> proxy;
  MakeProxy(proxy);
  base::CommandLine::ForCurrentProcess()->RemoveSwitch(kUnthrottledHostsSwitch);
  Requester near, far;
  Load(proxy, near, "http://x.api.test/");
  Load(proxy, far, "http://api.test.evil/");
  ASSERT_EQ(target_.records.size(), 2u);
  EXPECT_EQ(target_.records[0].priority, kUnthrottledPriority);
  EXPECT_EQ(target_.records[0].load_flags & kUnthrottledLoadFlag, kUnthrottledLoadFlag);
  EXPECT_NE(target_.records[1].priority, kUnthrottledPriority);
  EXPECT_EQ(target_.records[1].load_flags & kUnthrottledLoadFlag, 0);
}

}  // namespace
}  // namespace browser
