/*
 * Checks the badge manager between the connections that set a badge and the application that shows
 * it. Frames and workers each bind a pipe to their profile's manager, and calls on it arrive as
 * tasks, which Settle runs. Whichever connection is used, the result is one count held by the
 * application. The tests also cover the limits of that count, the closing of a connection that
 * sends a badge of zero, and the end of a manager with its profile.
 */
#include "src/browser/system/badge_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/remote.h"
#include "engine/ui/resource_bundle.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/session/session_context.h"
#include "src/browser/window/open_window_list.h"

namespace browser {
namespace {

class BadgeManagerTest : public ::testing::Test {
 protected:
  // The application draws the badge's text and description from the shared strings.
  BadgeManagerTest() { ui::ResourceBundle::InitSharedInstanceWithLocale("en-US"); }
  ~BadgeManagerTest() override { ui::ResourceBundle::CleanupSharedInstance(); }

  // A frame's connection to the profile's manager.
  void ConnectFrame(content::BrowserContext* profile, ipc::Remote<content::BadgeService>* remote) {
    BadgeManager::BindFrameReceiver(profile, 3, 7, remote->BindNewPipeAndPassReceiver());
  }

  void Settle() { base::RunLoop().RunUntilIdle(); }

  // The executor is declared first and the profile last, so the profile and its connections are
  // destroyed while tasks can still be posted and the application still exists.
  base::SingleThreadTaskExecutor executor_;
  OpenWindowList window_list_;
  BrowserApplication application_{&window_list_};
  SessionContext profile_{SessionContext::Key::ForPartition("", false), {}};
};

TEST_F(BadgeManagerTest, SetsAndClearsTheApplicationsBadge) {
  ipc::Remote<content::BadgeService> frame;
  ConnectFrame(&profile_, &frame);
  ipc::Remote<content::BadgeService> worker;
  BadgeManager::BindWorkerReceiver(&profile_, 4, net::Url("https://app.example/sw/"),
                                   worker.BindNewPipeAndPassReceiver());
  // Cut to 32 bits, 2^32 would become 0, 2^31 a negative number and 2^32 + 5 a plain 5, so each of
  // these rows catches a different wrong conversion. A flag has no number and reads as count 0,
  // the same as a cleared badge.
  const struct {
    std::optional<uint64_t> number;  // empty: a flag
    int count;
  } cases[] = {
      {1, 1},
      {99, 99},
      {100, 100},
      // Beyond 32 bits the count saturates, never wraps to a clear or a negative count.
      {(uint64_t{1} << 32), INT32_MAX},
      {(uint64_t{1} << 31), INT32_MAX},
      {(uint64_t{1} << 32) + 5, INT32_MAX},
      {std::nullopt, 0},
  };
  // Odd expected counts go through the frame and even ones through the worker: 1, 99 and INT32_MAX
  // by the frame, 100 and the flag's 0 by the worker.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number ? std::to_string(*c.number) : "flag");
    // Either connection: the badge is the application's.
    (c.count % 2 ? frame : worker)
        ->SetBadge(c.number ? content::BadgeValue::Number(*c.number) : content::BadgeValue::Flag());
    Settle();
    EXPECT_EQ(application_.GetBadgeCount(), c.count);
  }
  // Set by one connection and cleared by the other, which shows that a badge doesn't belong to the
  // connection that set it.
  frame->SetBadge(content::BadgeValue::Number(5));
  worker->ClearBadge();
  Settle();
  EXPECT_EQ(application_.GetBadgeCount(), 0);
  EXPECT_EQ(BadgeManagerFactory::GetForBrowserContext(&profile_)->connection_count(), 2u);
}

TEST_F(BadgeManagerTest, ABadgeOfZeroIsABadMessageAndTheBadgeStays) {
  ipc::Remote<content::BadgeService> good;
  ipc::Remote<content::BadgeService> bad;
  ConnectFrame(&profile_, &good);
  ConnectFrame(&profile_, &bad);
  std::optional<std::string> reason;
  // Keeps the text sent with the disconnection, which is compared with the bad message reason
  // below.
  bad.set_disconnect_with_reason_handler(
      base::BindOnce([](std::optional<std::string>* out, uint32_t, const std::string& text) { *out = text; }, &reason));
  good->SetBadge(content::BadgeValue::Number(12));
  bad->SetBadge(content::BadgeValue::Number(0));
  // Calls after the bad one are never delivered.
  bad->SetBadge(content::BadgeValue::Number(40));
  Settle();
  // The 12 from the good connection stands: neither the 0 nor the 40 that followed it changed the
  // badge.
  EXPECT_EQ(application_.GetBadgeCount(), 12);
  EXPECT_EQ(reason, kZeroBadgeBadMessage);
  // Only the offending connection is dropped, and the good one goes on working, as the 13 below
  // shows.
  EXPECT_EQ(BadgeManagerFactory::GetForBrowserContext(&profile_)->connection_count(), 1u);
  good->SetBadge(content::BadgeValue::Number(13));
  Settle();
  EXPECT_EQ(application_.GetBadgeCount(), 13);
}

TEST_F(BadgeManagerTest, EachProfileHasItsManagerUntilItGoes) {
  auto other = std::make_unique<SessionContext>(SessionContext::Key::ForPartition("other", true), base::Value::Dict());
  BadgeManager* first = BadgeManagerFactory::GetForBrowserContext(&profile_);
  ASSERT_NE(first, nullptr);
  // Asking twice for one profile gives the same manager, so its state and connections are shared
  // by later callers.
  EXPECT_EQ(BadgeManagerFactory::GetForBrowserContext(&profile_), first);
  EXPECT_NE(BadgeManagerFactory::GetForBrowserContext(other.get()), first);

  ipc::Remote<content::BadgeService> connection;
  ConnectFrame(other.get(), &connection);
  bool closed = false;
  connection.set_disconnect_handler(base::BindOnce([](bool* closed) { *closed = true; }, &closed));
  // Destroying the profile closes its manager's pipes, but the remote end learns of it in a task,
  // hence the Settle before the check.
  other.reset();
  Settle();
  EXPECT_TRUE(closed) << "the profile's connections outlived it";
}

TEST(BadgeTextTest, ShowsTheNumberTheSaturatedFormOrTheBullet) {
  // This test doesn't use the fixture, so it loads and releases the shared strings itself.
  ui::ResourceBundle::InitSharedInstanceWithLocale("en-US");
  // An empty number means a flag, shown as a bullet.
  EXPECT_EQ(BadgeManager::FormatBadgeText(std::nullopt), "\u2022");
  EXPECT_EQ(BadgeManager::FormatBadgeText(1), "1");
  EXPECT_EQ(BadgeManager::FormatBadgeText(99), "99");
  // 99 is the last number shown as it is. From 100 on the text is "99+", and so it is for the
  // saturated count INT32_MAX.
  EXPECT_EQ(BadgeManager::FormatBadgeText(100), "99+");
  EXPECT_EQ(BadgeManager::FormatBadgeText(INT32_MAX), "99+");
  ui::ResourceBundle::CleanupSharedInstance();
}

}  // namespace
}  // namespace browser
