#include "engine/renderer/web/tree_mutation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer/dom/html_tree_builder.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_tree.h"
#include "tests/support/node_test_fixture.h"

namespace web {
namespace {

using ::testing::ElementsAre;

// Makes a child frame for every iframe it is told of, numbered from 100, and logs both directions.
class FrameMakingClient : public FrameClient {
 public:
  void DidInsertFrameOwner(Frame& frame, dom::Node& iframe) override {
    const std::string* id = iframe.GetAttribute("id");
    calls.push_back("insert " + (id ? *id : std::string("?")));
    Frame& child = frame.tree().CreateChildFrame(frame, &iframe, next_routing_id_, next_routing_id_, "");
    ++next_routing_id_;
    child.set_client(this);
  }
  void DetachFrame(Frame& child) override {
    calls.push_back("detach " + std::to_string(child.routing_id()));
    FrameClient::DetachFrame(child);
  }
  std::vector<std::string> calls;

 private:
  int next_routing_id_ = 100;
};

class TreeMutationTest : public testing_support::NodeTest {
 protected:
  dom::Node& Element(Frame& frame, const char* tag, const char* id) {
    dom::Node& element = frame.document().CreateElement(tag);
    element.SetAttribute("id", id);
    return element;
  }
};

TEST_F(TreeMutationTest, IframesEnteringAndLeavingTheDocumentMakeAndEndChildFramesInDocumentOrder) {
  FrameTree frames(isolate());
  FrameMakingClient client;
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  top.set_client(&client);
  top.CommitDocument(net::Url("file:///t.html"));
  dom::BuildTreeFromHtml("<p>t", top.document(), nullptr);
  dom::Node& body = *top.document().body();

  // Built outside the document, the frames come only when the subtree enters it.
  dom::Node& holder = Element(top, "div", "holder");
  ASSERT_TRUE(AppendChildFromScript(top, holder, Element(top, "iframe", "a")));
  ASSERT_TRUE(AppendChildFromScript(top, holder, Element(top, "iframe", "b")));
  EXPECT_TRUE(client.calls.empty());
  ASSERT_TRUE(AppendChildFromScript(top, body, holder));
  EXPECT_THAT(client.calls, ElementsAre("insert a", "insert b"));
  EXPECT_EQ(ChildFrameOwnedBy(top, *top.document().GetElementById("b"))->routing_id(), 101);

  // A move within the document ends the frames and makes new ones.
  client.calls.clear();
  ASSERT_TRUE(AppendChildFromScript(top, body, holder));
  EXPECT_THAT(client.calls, ElementsAre("detach 100", "detach 101", "insert a", "insert b"));

  // Removing one iframe ends its frame alone; removing the holder ends the rest.
  client.calls.clear();
  RemoveFromScript(top, *top.document().GetElementById("a"));
  EXPECT_THAT(client.calls, ElementsAre("detach 102"));
  RemoveFromScript(top, holder);
  EXPECT_THAT(client.calls, ElementsAre("detach 102", "detach 103"));
  EXPECT_EQ(top.first_child(), nullptr);
  EXPECT_EQ(frames.size(), 1u);

  // The tree refuses a cycle and a node of another document: nothing happens.
  client.calls.clear();
  dom::Document other;
  EXPECT_FALSE(AppendChildFromScript(top, holder, holder));
  EXPECT_FALSE(AppendChildFromScript(top, body, other.CreateElement("iframe")));
  RemoveFromScript(top, holder);  // no parent any more
  EXPECT_TRUE(client.calls.empty());
}

}  // namespace
}  // namespace web
