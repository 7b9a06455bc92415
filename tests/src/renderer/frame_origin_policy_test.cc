#include "src/renderer/frame_origin_policy.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/content/common/scheme_registry.h"
#include "engine/renderer/web/frame_tree.h"
#include "engine/renderer/web/scheme_registry.h"
#include "tests/support/node_test_fixture.h"

namespace renderer {
namespace {

constexpr char kStandardCustomScheme[] = "origin-policy-app";
constexpr char kContentStandardScheme[] = "origin-policy-content";

class FrameOriginPolicyTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    web::RegisterScheme(web::SchemeBehaviour::kStandard, kStandardCustomScheme, 2);
    content_schemes_.MutableSchemes().standard_schemes.push_back(kContentStandardScheme);
  }

  // As the content client leaves it at start-up.
  content::SchemeRegistry content_schemes_;
};

// Each row: the top frame's document, the child's (none: the question is the top frame's), and the answer.
TEST_F(FrameOriginPolicyTest, AnswersByTheFramesOriginAndItsTopFramesWhateverTheStorageAsked) {
  const struct {
    const char* top_url;
    const char* child_url;
    bool allowed;
  } cases[] = {
      {"https://a.test/page.html", nullptr, true},
      {"https://a.test/page.html", "http://b.test:8080/inner.html", true},
      {"file:///app/index.html", nullptr, true},
      {"file:///app/index.html", "file:///app/child.html", true},
      {"origin-policy-app://bundle/index.html", nullptr, true},
      {"origin-policy-content://extension-id/page.html", nullptr, true},
      // A host makes a tuple origin, but the scheme is not a standard one.
      {"unregistered-app://bundle/index.html", nullptr, false},
      {"https://a.test/page.html", "unregistered-app://bundle/child.html", false},
      // Opaque origins: the frame's own, its top frame's, and the initial empty document's.
      {"data:text/html,<p>top", nullptr, false},
      {"https://a.test/page.html", "data:text/html,<p>child", false},
      {"data:text/html,<iframe>", "https://a.test/child.html", false},
      {"data:text/html,<iframe>", "file:///app/child.html", false},
      {nullptr, nullptr, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.top_url ? row.top_url : "(initial)") + " / " +
                 (row.child_url ? row.child_url : "(top)"));
    web::FrameTree frames(isolate());
    web::Frame& top = frames.CreateTopFrame(1, 1, nullptr);
    if (row.top_url) top.CommitDocument(net::Url(row.top_url));
    web::Frame* asked = &top;
    if (row.child_url) {
      asked = &frames.CreateChildFrame(top, nullptr, 2, 2, "child");
      asked->CommitDocument(net::Url(row.child_url));
    }
    asked->AddOwnedObserver(std::make_unique<FrameOriginPolicy>(*asked));
    ASSERT_NE(asked->storage_access_client(), nullptr);
    for (web::StorageKind kind : {web::StorageKind::kLocal, web::StorageKind::kSession}) {
      EXPECT_EQ(asked->storage_access_client()->Allow(kind), row.allowed);
    }
  }
}

// The policy is the frame's client from its construction until it goes; a frame without one is asked nothing.
TEST_F(FrameOriginPolicyTest, IsTheFramesStorageClientWhileItLives) {
  web::FrameTree frames(isolate());
  web::Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  EXPECT_EQ(top.storage_access_client(), nullptr);
  {
    FrameOriginPolicy policy(top);
    top.AddObserver(&policy);
    EXPECT_EQ(top.storage_access_client(), &policy);
  }
  EXPECT_EQ(top.storage_access_client(), nullptr);
}

}  // namespace
}  // namespace renderer
