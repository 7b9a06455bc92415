// A profile's cookie-change notifier: subscribers hear every change in the order they registered, one that
// drops its subscription while it is notified is not called again while the others still hear the change, the
// subscription stands again after the network service closed its pipes, and a subscription outliving its
// notifier does nothing.

#include "src/browser/session/cookie_change_notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/storage_partition.h"
#include "src/browser/session/session_context.h"
#include "src/runtime/path_keys.h"

namespace browser {
namespace {

class CookieChangeNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::ThreadPoolInstance::Create("CookieChangeNotifierTest");
    base::ThreadPoolInstance::Get()->Start({1});
    ASSERT_TRUE(session_data_.CreateUniqueTempDir());
    ASSERT_TRUE(base::PathService::Override(runtime::DIR_SESSION_DATA, session_data_.GetPath()));
    context_ =
        std::make_unique<SessionContext>(SessionContext::Key::ForPartition("cookies", true), base::Value::Dict());
  }
  void TearDown() override {
    context_.reset();
    base::RunLoop().RunUntilIdle();
    base::ThreadPoolInstance::Get()->Shutdown();
    base::ThreadPoolInstance::Destroy();
    base::PathService::RemoveOverrideForTesting(runtime::DIR_SESSION_DATA);
  }

  // Sets a cookie through the profile's network context and lets the change arrive.
  void SetCookie(const std::string& line) {
    net::CookieInclusionStatus status;
    auto cookie = net::CanonicalCookie::CreateSanitizedCookie(
        net::Url("http://shop.test/"), line, "1", "", "/", base::Time(), base::Time(), base::Time(), false, false,
        net::CookieSameSite::kLax, net::CookiePriority::kMedium, &status);
    ASSERT_TRUE(cookie);
    base::RunLoop run_loop;
    context_->GetDefaultStoragePartition()->GetCookieManagerForBrowserProcess()->SetCanonicalCookie(
        *cookie, net::Url("http://shop.test/"), {}, base::BindOnce([](net::CookieAccessResult) {}));
    run_loop.RunUntilIdle();
  }

  base::SingleThreadTaskExecutor main_executor_;
  base::ScopedTempDir session_data_;
  std::unique_ptr<SessionContext> context_;
  std::vector<std::string> heard_;
};

TEST_F(CookieChangeNotifierTest, SubscribersHearInOrderAndOneMayLeaveWhileNotified) {
  CookieChangeNotifier* notifier = context_->GetCookieChangeNotifier();
  base::CallbackListSubscription b;
  base::CallbackListSubscription a = notifier->RegisterCallback(base::BindRepeating(
      [](std::vector<std::string>* heard, base::CallbackListSubscription* b, const net::CookieChangeInfo& change) {
        heard->push_back("A:" + change.cookie.name());
        // A takes B's subscription away: B does not hear this change or any later one.
        if (change.cookie.name() == "second") *b = base::CallbackListSubscription();
      },
      &heard_, &b));
  b = notifier->RegisterCallback(
      base::BindRepeating([](std::vector<std::string>* heard,
                             const net::CookieChangeInfo& change) { heard->push_back("B:" + change.cookie.name()); },
                          &heard_));
  SetCookie("first");
  SetCookie("second");
  SetCookie("third");
  EXPECT_EQ(heard_, (std::vector<std::string>{"A:first", "B:first", "A:second", "A:third"}));

  // A subscriber that leaves itself while notified is not called again; the change still reached the others.
  heard_.clear();
  base::CallbackListSubscription self;
  self = notifier->RegisterCallback(base::BindRepeating(
      [](std::vector<std::string>* heard, base::CallbackListSubscription* self, const net::CookieChangeInfo& change) {
        heard->push_back("S:" + change.cookie.name());
        *self = base::CallbackListSubscription();
      },
      &heard_, &self));
  SetCookie("fourth");
  SetCookie("fifth");
  EXPECT_EQ(heard_, (std::vector<std::string>{"A:fourth", "S:fourth", "A:fifth"}));
}

TEST_F(CookieChangeNotifierTest, ChangesArriveAgainAfterTheNetworkServiceClosedItsPipes) {
  base::CallbackListSubscription subscription = context_->GetCookieChangeNotifier()->RegisterCallback(
      base::BindRepeating([](std::vector<std::string>* heard,
                             const net::CookieChangeInfo& change) { heard->push_back(change.cookie.name()); },
                          &heard_));
  SetCookie("before");
  context_->GetNetworkContext()->CloseCookiePipes();
  base::RunLoop().RunUntilIdle();
  SetCookie("after");
  EXPECT_EQ(heard_, (std::vector<std::string>{"before", "after"}));

  // A subscription that outlives its notifier does nothing when it goes.
  context_.reset();
  subscription = base::CallbackListSubscription();
}

}  // namespace
}  // namespace browser
