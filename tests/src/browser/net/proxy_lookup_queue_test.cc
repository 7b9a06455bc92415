// The proxy lookups of a context, one at a time: answers in the order asked, "" from a context that is gone
// (and the next lookup goes on), and "" for every lookup still waiting when the queue goes.

#include "src/browser/net/proxy_lookup_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/net/network_context.h"

namespace browser {
namespace {

class ProxyLookupQueueTest : public testing::Test {
 protected:
  ProxyLookupQueueTest() {
    context_.SetProxyConfig(
        {.mode = net::ProxyConfig::Mode::kFixedServers, .rules = "127.0.0.1:3128", .bypass_rules = "localhost"});
  }

  scoped_refptr<ProxyLookupQueue> MakeQueue() {
    return base::MakeRefCounted<ProxyLookupQueue>(base::BindRepeating(
        [](ProxyLookupQueueTest* test) { return test->live_ ? &test->context_ : nullptr; }, base::Unretained(this)));
  }

  ProxyLookupQueue::AnswerCallback Record(std::string tag) {
    return base::BindOnce([](std::vector<std::string>* answers, std::string tag,
                             std::string proxies) { answers->push_back(tag + "=" + proxies); },
                          &answers_, std::move(tag));
  }

  base::SingleThreadTaskExecutor executor_;
  net::NetworkContext context_;
  bool live_ = true;
  std::vector<std::string> answers_;
};

TEST_F(ProxyLookupQueueTest, AnswersInTheOrderAsked) {
  scoped_refptr<ProxyLookupQueue> queue = MakeQueue();
  queue->Lookup(net::Url("http://a.test/"), Record("a"));
  queue->Lookup(net::Url("http://localhost/"), Record("b"));
  queue->Lookup(net::Url("https://c.test/"), Record("c"));
  EXPECT_TRUE(answers_.empty());  // never inside the call
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(answers_, (std::vector<std::string>{"a=PROXY 127.0.0.1:3128", "b=DIRECT", "c=PROXY 127.0.0.1:3128"}));
}

TEST_F(ProxyLookupQueueTest, AContextThatIsGoneAnswersEmptyAndTheNextGoesOn) {
  scoped_refptr<ProxyLookupQueue> queue = MakeQueue();
  live_ = false;
  queue->Lookup(net::Url("http://a.test/"), Record("a"));
  base::RunLoop().RunUntilIdle();
  live_ = true;
  queue->Lookup(net::Url("http://b.test/"), Record("b"));
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(answers_, (std::vector<std::string>{"a=", "b=PROXY 127.0.0.1:3128"}));
}

TEST_F(ProxyLookupQueueTest, AQueueThatGoesAnswersTheWaitingEmpty) {
  scoped_refptr<ProxyLookupQueue> queue = MakeQueue();
  queue->Lookup(net::Url("http://a.test/"), Record("a"));
  queue->Lookup(net::Url("http://b.test/"), Record("b"));
  queue = nullptr;
  EXPECT_EQ(answers_, (std::vector<std::string>{"a=", "b="}));
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(answers_.size(), 2u);
}

}  // namespace
}  // namespace browser
