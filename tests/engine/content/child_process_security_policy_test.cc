#include "engine/content/browser/child_process_security_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace content {
namespace {

// Ids far from those that hosts in other tests of this executable take.
constexpr int kChild = 100001;
constexpr int kOtherChild = 100002;
constexpr int kUnknownChild = 100003;

class ChildProcessSecurityPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    policy_->Add(kChild);
    policy_->Add(kOtherChild);
  }
  void TearDown() override {
    policy_->Remove(kChild);
    policy_->Remove(kOtherChild);
  }

  ChildProcessSecurityPolicy* const policy_ = ChildProcessSecurityPolicy::GetInstance();
};

TEST_F(ChildProcessSecurityPolicyTest, OriginOfKeepsSchemeHostAndPortInLowerCase) {
  const struct {
    const char* url;
    const char* origin;
  } cases[] = {
      {"https://Example.COM/a/b?c#d", "https://example.com"},
      {"HTTP://example.com:8080", "http://example.com:8080"},
      {"https://user:secret@example.com/", "https://example.com"},
      {"app://bundle?x", "app://bundle"},
      {"file:///etc/passwd", ""},  // no host
      {"data:text/plain,hi", ""},
      {"about:blank", ""},
      {"no-scheme", ""},
      {":nothing-before", ""},
  };
  for (const auto& test_case : cases) {
    EXPECT_EQ(ChildProcessSecurityPolicy::OriginOf(test_case.url), test_case.origin) << test_case.url;
  }
}

TEST_F(ChildProcessSecurityPolicyTest, WebSafeSchemesAreOpenToKnownChildrenOnly) {
  for (const char* url : {"https://example.com/", "HTTP://example.com/", "data:text/plain,hi", "wss://x/"}) {
    EXPECT_TRUE(policy_->CanRequestURL(kChild, url)) << url;
    EXPECT_TRUE(policy_->CanCommitURL(kChild, url)) << url;
    EXPECT_FALSE(policy_->CanRequestURL(kUnknownChild, url)) << url;
    EXPECT_FALSE(policy_->CanCommitURL(kUnknownChild, url)) << url;
  }
  EXPECT_FALSE(policy_->CanRequestURL(kChild, "file:///etc/passwd"));
  EXPECT_FALSE(policy_->CanRequestURL(kChild, "not a url"));
}

TEST_F(ChildProcessSecurityPolicyTest, RegisteredWebSafeSchemeOpensForEveryChild) {
  // The policy is process-wide: each run of this test registers a scheme of its own.
  static int run = 0;
  const std::string scheme = "kestrane-test-safe" + std::to_string(++run);
  EXPECT_FALSE(policy_->CanRequestURL(kChild, scheme + "://host/"));
  policy_->RegisterWebSafeScheme("Kestrane-Test-Safe" + std::to_string(run));
  EXPECT_TRUE(policy_->IsWebSafeScheme(scheme));
  EXPECT_TRUE(policy_->CanRequestURL(kChild, scheme + "://host/"));
  EXPECT_TRUE(policy_->CanCommitURL(kOtherChild, "KESTRANE-TEST-SAFE" + std::to_string(run) + "://host/"));
}

TEST_F(ChildProcessSecurityPolicyTest, GrantsBelongToOneChildAndEndWithIt) {
  policy_->GrantRequestScheme(kChild, "file");
  policy_->GrantRequestOrigin(kChild, "app://Bundle/ignored/path");
  policy_->GrantCommitOrigin(kChild, "custom://pages:81");

  // Scheme grant: request only.
  EXPECT_TRUE(policy_->CanRequestURL(kChild, "file:///home/user/a.txt"));
  EXPECT_FALSE(policy_->CanCommitURL(kChild, "file:///home/user/a.txt"));
  // Request grant of an origin: any path of that origin, nothing of another port or host.
  EXPECT_TRUE(policy_->CanRequestURL(kChild, "app://bundle/index.html"));
  EXPECT_FALSE(policy_->CanRequestURL(kChild, "app://other/index.html"));
  EXPECT_FALSE(policy_->CanCommitURL(kChild, "app://bundle/index.html"));
  // Commit grant: commit and request.
  EXPECT_TRUE(policy_->CanCommitURL(kChild, "custom://pages:81/x"));
  EXPECT_TRUE(policy_->CanRequestURL(kChild, "custom://pages:81/x"));
  EXPECT_FALSE(policy_->CanCommitURL(kChild, "custom://pages/x"));

  for (const char* url : {"file:///home/user/a.txt", "app://bundle/index.html", "custom://pages:81/x"}) {
    EXPECT_FALSE(policy_->CanRequestURL(kOtherChild, url)) << url;
  }

  // A child id seen again after Remove starts without grants, and grants to unknown children are dropped.
  policy_->Remove(kChild);
  policy_->GrantRequestScheme(kChild, "file");
  policy_->Add(kChild);
  EXPECT_FALSE(policy_->CanRequestURL(kChild, "file:///home/user/a.txt"));
  EXPECT_FALSE(policy_->CanRequestURL(kChild, "app://bundle/index.html"));
}

}  // namespace
}  // namespace content
