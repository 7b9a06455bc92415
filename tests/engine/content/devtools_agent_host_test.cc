/*
 * Tests the agents through which debugging clients talk to pages and workers. A page's agent is
 * made on first request and found again after that; a client attaches to it, messages are
 * dispatched in the client's name, and the answers come back through the client interface.
 * RecordingClient keeps what it hears so that a test can compare it. The life of an agent follows
 * its page, not the references a test holds.
 */
#include "engine/content/browser/devtools_agent_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/test/test_browser_context.h"
#include "tests/support/child_launch_test.h"

namespace content {
namespace {

class RecordingClient : public DevToolsAgentHostClient {
 public:
  void DispatchProtocolMessage(DevToolsAgentHost* agent, const std::string& message) override {
    messages.push_back(message);
  }
  void AgentHostClosed(DevToolsAgentHost* agent) override { ++closed; }

  std::vector<std::string> messages;
  int closed = 0;
};

class DevToolsAgentHostTest : public testing_support::ChildLaunchTest<ContentBrowserClient> {
 protected:
  void TearDown() override {
    // Workers are created through a static call and not held by the fixture, so they are removed
    // here, before the base class tears down.
    DevToolsAgentHost::RemoveWorkersForTesting();
    ChildLaunchTest::TearDown();
  }

  std::unique_ptr<WebContents> MakePage() { return WebContents::Create(WebContents::CreateParams(&context_)); }

  TestBrowserContext context_;
};

TEST_F(DevToolsAgentHostTest, APageHasOneAgentListedWithTheWorkersUntilThePageGoes) {
  std::unique_ptr<WebContents> page = MakePage();
  scoped_refptr<DevToolsAgentHost> agent = DevToolsAgentHost::GetOrCreateFor(page.get());
  EXPECT_EQ(DevToolsAgentHost::GetOrCreateFor(page.get()), agent);
  EXPECT_EQ(agent->GetType(), DevToolsAgentHost::kTypePage);
  EXPECT_EQ(agent->GetWebContents(), page.get());
  scoped_refptr<DevToolsAgentHost> worker =
      DevToolsAgentHost::CreateWorkerForTesting(DevToolsAgentHost::kTypeSharedWorker, net::Url("https://w.test/a.js"));
  EXPECT_EQ(DevToolsAgentHost::GetOrCreateAll(), (std::vector<scoped_refptr<DevToolsAgentHost>>{agent, worker}));
  EXPECT_EQ(DevToolsAgentHost::GetForId(worker->GetId()), worker);
  EXPECT_EQ(worker->GetURL().spec(), "https://w.test/a.js");

  RecordingClient client;
  agent->AttachClient(&client);
  // The id is copied while there is still a reference to ask, because the lookup below comes after
  // agent and page are gone.
  const std::string id = agent->GetId();
  // With this reference dropped, destroying the page must by itself bring the one closing notice.
  agent = nullptr;
  page.reset();
  EXPECT_EQ(client.closed, 1);
  EXPECT_EQ(DevToolsAgentHost::GetForId(id), nullptr);
  EXPECT_EQ(DevToolsAgentHost::GetOrCreateAll(), (std::vector<scoped_refptr<DevToolsAgentHost>>{worker}));
}

TEST_F(DevToolsAgentHostTest, EveryMessageIsAnsweredInOrderAndOnlyToItsAttachedClient) {
  std::unique_ptr<WebContents> page = MakePage();
  scoped_refptr<DevToolsAgentHost> agent = DevToolsAgentHost::GetOrCreateFor(page.get());
  RecordingClient client, other;
  agent->AttachClient(&client);
  // A second client on the same agent would expose an answer sent to everyone attached.
  agent->AttachClient(&other);
  // A page without a renderer answers with an error; a message without id or method gets id 0.
  agent->DispatchProtocolMessage(&client, R"({"id":4,"method":"Runtime.evaluate","params":{"expression":"1"}})");
  agent->DispatchProtocolMessage(&client, R"({"method":"Page.reload"})");
  agent->DispatchProtocolMessage(&client, "not json");
  // No loop runs between the dispatches and this check, so the answers have to arrive inside
  // DispatchProtocolMessage.
  EXPECT_EQ(client.messages, (std::vector<std::string>{
                                 R"({"error":{"message":"the page has no renderer"},"id":4})",
                                 R"({"error":{"message":"a message needs an id and a method"},"id":0})",
                                 R"({"error":{"message":"a message needs an id and a method"},"id":0})",
                             }));
  EXPECT_TRUE(other.messages.empty());
  EXPECT_TRUE(agent->DetachClient(&client));
  // The result tells whether the client was attached, so a second detach gives false.
  EXPECT_FALSE(agent->DetachClient(&client));
  agent->DispatchProtocolMessage(&client, R"({"id":5,"method":"Page.reload"})");
  // Still the three earlier answers: a detached client gets nothing, not even an error.
  EXPECT_EQ(client.messages.size(), 3u);
}

}  // namespace
}  // namespace content
