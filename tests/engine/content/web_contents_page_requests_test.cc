// What a page's documents ask beyond loading, as the engine page hands it to its delegate and answers the
// renderer: full screen and the widget's visual properties, the pointer and keyboard locks, media devices and
// the record of those granted; and the exclusive-access manager's handling of Escape.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/exclusive_access_manager.h"
#include "engine/content/browser/media_stream_record.h"
#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/render_view_host.h"
#include "engine/content/browser/render_widget_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/browser/web_contents_delegate.h"
#include "engine/content/test/test_browser_context.h"
#include "engine/net/file_url.h"
#include "engine/ui/events/keycodes/keyboard_codes.h"
#include "tests/support/child_launch_test.h"
#include "tests/support/page_test_harness.h"

namespace content {
namespace {

// Decides each request as the test asks and records what it was asked.
class RequestDelegate : public WebContentsDelegate, public ExclusiveAccessContext {
 public:
  // With kHold the two lock requests get no answer until the test gives one itself. Media requests
  // look only for kRefuse, so kHold would grant them.
  enum class Answer { kGrant, kRefuse, kHold };

  void EnterFullscreenModeForTab(RenderFrameHost* frame, const FullscreenOptions&) override {
    calls.push_back("enter " + std::to_string(frame->GetRoutingID()));
  }
  void ExitFullscreenModeForTab(WebContents*) override { calls.push_back("exit"); }
  // Reports the field the test sets; the enter and exit calls above only record and do not change
  // it.
  bool IsFullscreenForTabOrPending(const WebContents*) override { return fullscreen; }
  // A grant goes through the manager's controller, which takes the lock and has the page answered;
  // a refusal answers the page directly. When held, neither branch runs and the request stays
  // pending.
  void RequestPointerLock(WebContents* contents, bool, bool) override {
    if (answer == Answer::kGrant) manager.pointer_lock_controller().RequestToLockPointer(contents, false, false);
    if (answer == Answer::kRefuse) contents->GotResponseToPointerLockRequest(PointerLockResult::kPermissionDenied);
  }
  void LostPointerLock() override { calls.push_back("lost pointer"); }
  void RequestKeyboardLock(WebContents* contents, bool esc_key_locked) override {
    if (answer == Answer::kGrant) manager.keyboard_lock_controller().RequestKeyboardLock(contents, esc_key_locked);
    if (answer == Answer::kRefuse) contents->GotResponseToKeyboardLockRequest(false);
  }
  // Counts the question even when the answer is null, so a test can tell "not asked" from "asked,
  // but no record kept".
  MediaStreamRecord* GetMediaStreamRecord(WebContents* contents) override {
    ++record_requests;
    return keeps_record ? MediaStreamRecord::GetOrCreateForWebContents(contents) : nullptr;
  }
  // Notes which kinds were asked for, then answers inside the call. A grant hands out one camera
  // whatever the request named.
  void RequestMediaAccessPermission(WebContents*, const MediaStreamRequest& request,
                                    MediaResponseCallback callback) override {
    asked_audio = request.audio_type == MediaStreamType::kDeviceAudioCapture;
    asked_video = request.video_type == MediaStreamType::kDeviceVideoCapture;
    if (answer == Answer::kRefuse) return std::move(callback).Run({}, MediaStreamRequestResult::kPermissionDenied);
    std::move(callback).Run({{MediaStreamType::kDeviceVideoCapture, "v", "Camera"}}, MediaStreamRequestResult::kOk);
  }

  // ExclusiveAccessContext:
  WebContents* GetWebContentsForExclusiveAccess() override { return contents; }
  bool IsFullscreenForTabContent() override { return fullscreen; }

  Answer answer = Answer::kGrant;
  bool fullscreen = false;
  bool asked_audio = false;
  bool asked_video = false;
  bool keeps_record = true;
  int record_requests = 0;
  WebContents* contents = nullptr;
  // Takes this delegate as its context, so the manager learns the page and the full-screen state
  // through the overrides above.
  ExclusiveAccessManager manager{this};
  std::vector<std::string> calls;
};

// Gives each test a page whose document is already loaded and whose delegate is the recording one.
// The tests speak as the renderer, through its host interface, and look at what the page asks the
// delegate and what it answers.
class WebContentsPageRequestsTest : public testing_support::ChildLaunchTest<ContentBrowserClient> {
 protected:
  void SetUp() override {
    ChildLaunchTest::SetUp();
    base::ThreadPoolInstance::Create("WebContentsPageRequestsTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(pages_dir_.CreateUniqueTempDir());
    const base::FilePath path = pages_dir_.GetPath().Append("a.html");
    ASSERT_TRUE(base::WriteFile(path, "<p>a"));
    page_ = WebContents::Create(WebContents::CreateParams(&context_));
    testing_support::PageLog log(page_.get());
    page_->GetController().LoadURLWithParams(NavigationController::LoadURLParams(net::FilePathToFileUrl(path)));
    // The main frame must have its renderer before main_frame() and host() can be used.
    log.RunUntil("DidStopLoading");
    delegate_.contents = page_.get();
    // Attached after the load has ended, so the delegate's calls hold nothing from loading.
    page_->SetDelegate(&delegate_);
  }
  void TearDown() override {
    // The page goes first, while the loop and the pool still work, so the tasks its end posts can
    // run. The loop runs again after the pool's shutdown for what the pool posted back, and only
    // then is the pool destroyed.
    page_.reset();
    base::RunLoop().RunUntilIdle();
    base::ThreadPoolInstance::Get()->Shutdown();
    base::RunLoop().RunUntilIdle();
    base::ThreadPoolInstance::Destroy();
    ChildLaunchTest::TearDown();
  }

  int main_frame() const { return page_->GetPrimaryMainFrame()->GetRoutingID(); }
  // The renderer started last; in these tests that is the one SetUp's load started.
  RendererHost* host() { return renderers_.last().host(); }

  // Runs the loop until `answer` holds a value.
  template <typename T>
  T Await(std::optional<T>& answer) {
    while (!answer) base::RunLoop().RunUntilIdle();
    // Reached only once there is a value. An answer that never comes would keep the loop above
    // turning, so the tests that hold a request give its answer themselves before they wait for
    // it.
    return *answer;
  }
  // Asks as the renderer would and waits for the reply, so the callback's pointer to the local
  // stays valid until it has run.
  int32_t RequestPointerLock() {
    std::optional<int32_t> result;
    host()->RequestPointerLock(
        main_frame(), false, base::BindOnce([](std::optional<int32_t>* out, int32_t value) { *out = value; }, &result));
    return Await(result);
  }
  // The result code of a request for the camera.
  int32_t RequestCamera() {
    std::optional<int32_t> result;
    host()->RequestMediaAccess(
        main_frame(), false, true,
        base::BindOnce([](std::optional<int32_t>* out, int32_t code, std::vector<std::string>) { *out = code; },
                       &result));
    return Await(result);
  }
  // The reply is a bare bool: unlike the pointer lock's code, it can't say why a request was
  // refused.
  bool RequestKeyboardLock(bool esc_key_locked) {
    std::optional<bool> result;
    host()->RequestKeyboardLock(main_frame(), esc_key_locked,
                                base::BindOnce([](std::optional<bool>* out, bool value) { *out = value; }, &result));
    return Await(result);
  }

  TestBrowserContext context_;
  testing_support::StandInRenderers renderers_;
  base::ScopedTempDir pages_dir_;
  // Declared before page_, so the delegate outlives the page that points to it.
  RequestDelegate delegate_;
  std::unique_ptr<WebContents> page_;
};

TEST_F(WebContentsPageRequestsTest, APointerLockIsAnsweredWithTheDelegatesDecision) {
  delegate_.answer = RequestDelegate::Answer::kRefuse;
  // The reply reaches the renderer as a plain integer, hence the casts of the enum throughout
  // these tests.
  EXPECT_EQ(RequestPointerLock(), static_cast<int32_t>(PointerLockResult::kPermissionDenied));
  EXPECT_FALSE(page_->HasPointerLock());

  delegate_.answer = RequestDelegate::Answer::kGrant;
  EXPECT_EQ(RequestPointerLock(), static_cast<int32_t>(PointerLockResult::kSuccess));
  EXPECT_TRUE(page_->HasPointerLock());
  // The renderer gives the lock up itself; the page drops it and tells the delegate.
  host()->UnlockPointer(main_frame());
  base::RunLoop().RunUntilIdle();
  EXPECT_FALSE(page_->HasPointerLock());
  // The list is exact: neither the refused request nor the granted one reports a lost lock, only
  // the unlock does.
  EXPECT_EQ(delegate_.calls, std::vector<std::string>{"lost pointer"});

  // A request while one waits is answered at once; the waiting one still gets its answer.
  delegate_.answer = RequestDelegate::Answer::kHold;
  std::optional<int32_t> first;
  host()->RequestPointerLock(main_frame(), false,
                             base::BindOnce([](std::optional<int32_t>* out, int32_t value) { *out = value; }, &first));
  // Waiting for the second answer also runs the loop for the first request, so finding the first
  // still empty afterwards shows it is really held and not just undelivered.
  EXPECT_EQ(RequestPointerLock(), static_cast<int32_t>(PointerLockResult::kAlreadyPending));
  EXPECT_FALSE(first);
  page_->GotResponseToPointerLockRequest(PointerLockResult::kPermissionDenied);
  EXPECT_EQ(Await(first), static_cast<int32_t>(PointerLockResult::kPermissionDenied));

  // With no delegate to decide, the request is denied rather than left waiting.
  page_->SetDelegate(nullptr);
  EXPECT_EQ(RequestPointerLock(), static_cast<int32_t>(PointerLockResult::kPermissionDenied));
}

TEST_F(WebContentsPageRequestsTest, AKeyboardLockIsAnsweredWithTheDelegatesDecision) {
  struct Case {
    RequestDelegate::Answer answer;
    // The refusal is tried while the lock from the first case is still held, and the page must end
    // up without a lock.
    bool locked;
  } cases[] = {{RequestDelegate::Answer::kGrant, true}, {RequestDelegate::Answer::kRefuse, false}};
  for (const Case& c : cases) {
    delegate_.answer = c.answer;
    EXPECT_EQ(RequestKeyboardLock(false), c.locked);
    EXPECT_EQ(page_->HasKeyboardLock(), c.locked);
  }
  delegate_.answer = RequestDelegate::Answer::kHold;
  std::optional<bool> first;
  host()->RequestKeyboardLock(main_frame(), false,
                              base::BindOnce([](std::optional<bool>* out, bool value) { *out = value; }, &first));
  // A second request while one waits gets false at once. The test's own answer of true then goes
  // to the first request, not to this one.
  EXPECT_FALSE(RequestKeyboardLock(false));
  page_->GotResponseToKeyboardLockRequest(true);
  EXPECT_TRUE(Await(first));
}

TEST_F(WebContentsPageRequestsTest, MediaRequestsGetTheNamesOfTheDevicesGranted) {
  // Both tuples must have the same type to form one braced list, so the empty vector of names is
  // spelled out.
  for (const auto& [answer, result, names] :
       {std::make_tuple(RequestDelegate::Answer::kGrant, MediaStreamRequestResult::kOk,
                        std::vector<std::string>{"Camera"}),
        std::make_tuple(RequestDelegate::Answer::kRefuse, MediaStreamRequestResult::kPermissionDenied,
                        std::vector<std::string>{})}) {
    delegate_.answer = answer;
    // Code and names are kept together in one optional, so the wait ends with both in place.
    std::optional<std::tuple<int32_t, std::vector<std::string>>> reply;
    host()->RequestMediaAccess(
        main_frame(), false, true,
        base::BindOnce([](std::optional<std::tuple<int32_t, std::vector<std::string>>>* out, int32_t code,
                          std::vector<std::string> devices) { *out = std::make_tuple(code, devices); },
                       &reply));
    const auto [code, devices] = Await(reply);
    EXPECT_EQ(code, static_cast<int32_t>(result));
    EXPECT_EQ(devices, names);
    // The request passed false for audio and true for video, and the delegate must see just that.
    EXPECT_FALSE(delegate_.asked_audio);
    EXPECT_TRUE(delegate_.asked_video);
  }
}

TEST_F(WebContentsPageRequestsTest, GrantsGoIntoTheRecordTheDelegateKeepsForThePage) {
  // A delegate that keeps no record is asked and nothing is stored.
  delegate_.keeps_record = false;
  EXPECT_EQ(RequestCamera(), static_cast<int32_t>(MediaStreamRequestResult::kOk));
  EXPECT_EQ(delegate_.record_requests, 1);
  // The camera was granted all the same; a missing record affects only what is remembered.
  EXPECT_FALSE(MediaStreamRecord::FromWebContents(page_.get()));

  // Each grant is asked for the record; the one made first takes them all. A refusal records nothing.
  delegate_.keeps_record = true;
  EXPECT_EQ(RequestCamera(), static_cast<int32_t>(MediaStreamRequestResult::kOk));
  MediaStreamRecord* record = MediaStreamRecord::FromWebContents(page_.get());
  ASSERT_TRUE(record);
  delegate_.answer = RequestDelegate::Answer::kRefuse;
  EXPECT_EQ(RequestCamera(), static_cast<int32_t>(MediaStreamRequestResult::kPermissionDenied));
  delegate_.answer = RequestDelegate::Answer::kGrant;
  EXPECT_EQ(RequestCamera(), static_cast<int32_t>(MediaStreamRequestResult::kOk));
  // One question for the grant without a record, one for each of the two grants after it, none for
  // the refusal: 1 + 1 + 0 + 1 = 3.
  EXPECT_EQ(delegate_.record_requests, 3);
  EXPECT_EQ(MediaStreamRecord::FromWebContents(page_.get()), record);
  // Two, not three: the grant made while no record was kept is not added later.
  ASSERT_EQ(record->grants().size(), 2u);
  for (const MediaStreamRecord::Grant& grant : record->grants()) {
    // A grant is tied to the asking frame by both ids, since a routing id alone does not say which
    // process it belongs to.
    EXPECT_EQ(grant.render_frame_id, main_frame());
    EXPECT_EQ(grant.render_process_id, page_->GetPrimaryMainFrame()->GetProcess()->GetID());
    ASSERT_EQ(grant.devices.size(), 1u);
    EXPECT_EQ(grant.devices[0].name, "Camera");
  }

  // Gone with the page.
  base::WeakPtr<MediaStreamRecord> kept = record->GetWeakPtr();
  // From here the raw record pointer is dangling, so only the weak pointer may be consulted.
  // TearDown's own reset then finds the page already gone, which does no harm.
  page_.reset();
  EXPECT_FALSE(kept);
}

TEST_F(WebContentsPageRequestsTest, FullScreenRequestsReachTheDelegateAndTheWidgetTellsTheRenderer) {
  host()->EnterFullscreen(main_frame());
  host()->ExitFullscreen(main_frame());
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(delegate_.calls, (std::vector<std::string>{"enter " + std::to_string(main_frame()), "exit"}));

  RenderWidgetHost* widget = page_->GetRenderViewHost()->GetWidget();
  // Both updates are asked for before the loop runs, so the two different states below show that
  // each update carries the state of its own call and that neither replaces the other.
  for (bool fullscreen : {true, false}) {
    delegate_.fullscreen = fullscreen;
    widget->SynchronizeVisualProperties();
  }
  base::RunLoop().RunUntilIdle();
  const std::string rid = std::to_string(main_frame());
  std::vector<std::string> updates;
  for (const std::string& call : renderers_.last().calls) {
    if (call.starts_with("UpdateVisualProperties")) updates.push_back(call);
  }
  EXPECT_EQ(updates, (std::vector<std::string>{"UpdateVisualProperties " + rid + " full",
                                               "UpdateVisualProperties " + rid + " normal"}));
}

TEST_F(WebContentsPageRequestsTest, EscapeEndsFullScreenAndThePointerLockUnlessTheKeyboardLockKeepsIt) {
  NativeKeyboardEvent escape;
  escape.type = InputEvent::kRawKeyDown;
  escape.windows_key_code = ui::VKEY_ESCAPE;
  NativeKeyboardEvent other = escape;
  other.windows_key_code = ui::VKEY_A;
  // Differs from the first event only in its type, to show that releasing the key does nothing.
  NativeKeyboardEvent escape_up = escape;
  escape_up.type = InputEvent::kKeyUp;

  // The three flags set up what is held before the key comes. "used" is whether the manager takes
  // the key for itself, and "exits" is whether the delegate is told to leave full screen; ending a
  // pointer lock alone uses the key without an exit.
  struct Case {
    const char* name;
    bool tab_fullscreen;
    bool pointer_locked;
    bool escape_locked;
    const NativeKeyboardEvent* event;
    bool used;
    bool exits;
  } cases[] = {
      {"full screen", true, false, false, &escape, true, true},
      {"pointer lock", false, true, false, &escape, true, false},
      {"both", true, true, false, &escape, true, true},
      {"nothing held", false, false, false, &escape, false, false},
      {"another key", true, true, false, &other, false, false},
      {"Escape going up", true, false, false, &escape_up, false, false},
      {"Escape kept by the keyboard lock", true, true, true, &escape, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh delegate brings a fresh manager, so no controller state passes from one case to the
    // next.
    RequestDelegate delegate;
    delegate.contents = page_.get();
    page_->SetDelegate(&delegate);
    delegate.fullscreen = c.tab_fullscreen;
    if (c.tab_fullscreen) {
      // Setting the flag is not enough: the controller must itself have entered full screen for
      // the page before Escape can end it.
      delegate.manager.fullscreen_controller().EnterFullscreenModeForTab(page_->GetPrimaryMainFrame(), {});
    }
    // Taken through the renderer's request, so the page and the manager both know of the lock; 0
    // is the code of a grant.
    if (c.pointer_locked) EXPECT_EQ(RequestPointerLock(), 0);
    // Passing true asks for Escape itself to be kept for the page, which is what the last case
    // depends on.
    if (c.escape_locked) EXPECT_TRUE(RequestKeyboardLock(true));
    // Entering full screen may have recorded a call, and only the key's own effects are to be
    // compared.
    delegate.calls.clear();
    EXPECT_EQ(delegate.manager.HandleUserKeyEvent(*c.event), c.used);
    EXPECT_EQ(delegate.calls, c.exits ? std::vector<std::string>{"exit"} : std::vector<std::string>{});
    // In the "both" case a single press ends full screen and the pointer lock together.
    if (c.used && c.pointer_locked) EXPECT_FALSE(delegate.manager.pointer_lock_controller().IsPointerLocked());
    // The case's delegate is about to go out of scope, so the page is first pointed back at the
    // one that outlives it.
    page_->SetDelegate(&delegate_);
    // Cases in which the key is not used leave their locks in place. Both are released and the
    // loop is run, so that the next case does not start with a lock held.
    host()->UnlockPointer(main_frame());
    host()->CancelKeyboardLock(main_frame());
    base::RunLoop().RunUntilIdle();
  }
}

}  // namespace
}  // namespace content
