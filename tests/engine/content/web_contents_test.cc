#include "engine/content/browser/web_contents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/input_hang_monitor.h"
#include "engine/content/browser/javascript_dialog_manager.h"
#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/navigation_entry.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/render_view_host.h"
#include "engine/content/browser/render_widget_host.h"
#include "engine/content/browser/web_contents_delegate.h"
#include "engine/content/test/test_browser_context.h"
#include "engine/net/file_url.h"
#include "tests/engine/content/test_scheme_browser_client.h"
#include "tests/support/child_launch_test.h"
#include "tests/support/page_sequence_table.h"
#include "tests/support/page_test_harness.h"

namespace content {
namespace {

using ::testing::ElementsAre;

// The browser client is a parameter because it must be in place before any page exists; the three
// aliases below differ only in that. Pages are locals of the tests, so they are gone before
// TearDown runs and before the browser context goes.
template <typename BrowserClient>
class WebContentsTestBase : public testing_support::ChildLaunchTest<BrowserClient> {
 protected:
  void SetUp() override {
    testing_support::ChildLaunchTest<BrowserClient>::SetUp();
    base::ThreadPoolInstance::Create("WebContentsTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(pages_dir_.CreateUniqueTempDir());
  }
  void TearDown() override {
    // What the pages' ends posted (factories that go when their last pipe closes) runs before the loop goes.
    base::RunLoop().RunUntilIdle();
    // The loop runs once more after the shutdown, for replies the pool's last tasks posted to this
    // thread; only then is the pool destroyed.
    base::ThreadPoolInstance::Get()->Shutdown();
    base::RunLoop().RunUntilIdle();
    base::ThreadPoolInstance::Destroy();
    testing_support::ChildLaunchTest<BrowserClient>::TearDown();
  }

  // Writing the same name and text again changes nothing, so tests also call this just to get a
  // document's URL back.
  net::Url WriteDocument(const std::string& name, const std::string& html) {
    base::FilePath path = pages_dir_.GetPath().Append(name);
    EXPECT_TRUE(base::WriteFile(path, html));
    return net::FilePathToFileUrl(path);
  }

  std::unique_ptr<WebContents> MakePage() { return WebContents::Create(WebContents::CreateParams(&context_)); }

  // Static, so that observer classes inside a test can start a load too. The handle that the
  // controller returns is dropped.
  static void Load(WebContents* page, const net::Url& url) {
    page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(url));
  }

  TestBrowserContext context_;
  testing_support::StandInRenderers renderers_;
  base::ScopedTempDir pages_dir_;
};

using WebContentsTest = WebContentsTestBase<ContentBrowserClient>;
using WebContentsSchemeTest = WebContentsTestBase<TestSchemeBrowserClient>;
using WebContentsProcessPolicyTest = WebContentsTestBase<SchemePerRendererBrowserClient>;

TEST_F(WebContentsTest, AFirstLoadStartsARendererAndTellsObserversInTableOrder) {
  const net::Url url = WriteDocument("a.html", "<p>a");
  std::unique_ptr<WebContents> page = MakePage();
  testing_support::PageLog log(page.get());
  // A page has no renderer process until its first load needs one.
  EXPECT_EQ(page->GetPrimaryMainFrameProcess(), nullptr);

  Load(page.get(), url);
  log.RunUntil("DidStopLoading");
  const std::string nav = "main " + testing_support::PageLog::Short(url);
  // The list is exact, so a notice that is missing, added or moved fails the test. The frame is
  // created and swapped in before the commit is announced, and the load ends only after the
  // document's own two notices.
  EXPECT_THAT(log.lines, ElementsAre("DidStartLoading", "DidStartNavigation " + nav, "RenderFrameCreated main",
                                     "RenderFrameHostChanged old main", "ReadyToCommitNavigation " + nav,
                                     "NavigationEntryCommitted", "DidFinishNavigation " + nav + " committed=1 error=0",
                                     "TitleWasSet", "DOMContentLoaded main", "DidFinishLoad main", "DidStopLoading"));
  EXPECT_EQ(page->GetLastCommittedURL(), url);
  EXPECT_FALSE(page->IsLoading());
  ASSERT_NE(page->GetRenderViewHost(), nullptr);
  EXPECT_TRUE(page->GetPrimaryMainFrame()->IsRenderFrameLive());
  // The global id must lead back to the very same frame object.
  EXPECT_EQ(RenderFrameHost::FromID(page->GetPrimaryMainFrame()->GetGlobalId()), page->GetPrimaryMainFrame());
}

TEST_F(WebContentsTest, AMissingFileCommitsAnErrorPageWithoutDomReadyOrFinishLoad) {
  const net::Url url = net::FilePathToFileUrl(pages_dir_.GetPath().Append("missing.html"));
  // Whatever a run changes is made inside the lambda, so its page and log owe nothing to an
  // earlier run.
  testing_support::ExpectEveryRunGives(testing_support::MissingFileSequence("missing.html"), [&] {
    std::unique_ptr<WebContents> page = MakePage();
    testing_support::PageLog log(page.get());
    Load(page.get(), url);
    log.RunUntil("DidStopLoading");
    return log.lines;
  });
}

// The stand-in plays what a renderer tells for index.html of the table: its commit, its two console messages,
// its iframe (ids asked for, then its document) and, once the iframe's document came, the loads.
TEST_F(WebContentsTest, TheStandInPlaysTheMainFrameAndIframeSequenceOfTheTable) {
  const net::Url url = WriteDocument("index.html", "(played by the stand-in)");
  const net::Url inner = WriteDocument("inner.html", "(played by the stand-in)");
  const net::Url script = WriteDocument("s.js", "");
  // Carries what the callbacks need, since they are lambdas without captures. The main frame's id
  // is filled in at its commit and used again when the iframe commits.
  struct Play {
    testing_support::StandInRenderers* renderers;
    net::Url url, inner, script;
    int32_t main_routing_id = 0;
  } play{&renderers_, url, inner, script};
  // Kept outside the lambda so the title can be checked after the last run.
  std::unique_ptr<WebContents> page;
  testing_support::ExpectEveryRunGives(testing_support::MainFrameAndIframeSequence(), [&] {
    page = MakePage();
    testing_support::PageLog log(page.get());
    // Must come before the load, because the load starts the renderer that this prepares.
    renderers_.SetUpNext(base::BindRepeating(
        [](Play* play, testing_support::StandInRenderer* renderer) {
          renderer->on_commit = base::BindRepeating(
              [](Play* play, testing_support::StandInRenderer* renderer, int32_t routing_id, int64_t navigation_id,
                 const std::string& url, bool) {
                RendererHost* host = renderer->host();
                host->DidCommitNavigation(routing_id, navigation_id, url);
                // One callback serves both documents, and the URL tells them apart.
                if (url != play->url.spec()) {  // the iframe's document
                  host->TitleChanged(routing_id, u"");
                  host->DOMContentLoaded(routing_id);
                  host->DidFinishLoad(routing_id);
                  // The main frame finishes only after its iframe has, as a document's load event
                  // waits for its frames.
                  host->DidFinishLoad(play->main_routing_id);
                  return;
                }
                play->main_routing_id = routing_id;
                host->DidAddConsoleMessage(routing_id, 3, u"x", 1, base::UTF8ToUTF16(url));
                // The iframe's routing id is known only from the reply, so everything that names
                // it, or must follow it, is done there.
                host->CreateChildFrame(routing_id, "",
                                       base::BindOnce(
                                           [](Play* play, RendererHost* host, int32_t child_routing_id, int32_t) {
                                             host->BeginNavigation(child_routing_id, play->inner.spec());
                                             host->DidAddConsoleMessage(play->main_routing_id, 1, u"src T", 1,
                                                                        base::UTF8ToUTF16(play->script.spec()));
                                             host->TitleChanged(play->main_routing_id, u"T");
                                             host->DOMContentLoaded(play->main_routing_id);
                                           },
                                           play, host));
              },
              play, renderer);
        },
        &play));
    Load(page.get(), url);
    log.RunUntil("DidStopLoading");
    return log.lines;
  });
  EXPECT_EQ(page->GetTitle(), u"T");
}

TEST_F(WebContentsTest, UnknownSchemesFailAsUnknown) {
  std::unique_ptr<WebContents> page = MakePage();
  testing_support::PageLog log(page.get());
  Load(page.get(), net::Url("nothing-serves-this://x/"));
  log.RunUntil("DidStopLoading");
  // The last entry is DidStopLoading, so the one before it must be the finished navigation.
  // committed=1 together with an error means that an error page took the document's place.
  EXPECT_EQ(log.lines[log.lines.size() - 2],
            "DidFinishNavigation main nothing-serves-this://x/ committed=1 error=-302");
}

// Removes itself in its first notice; it must not be called again.
class LeavingObserver : public WebContentsObserver {
 public:
  explicit LeavingObserver(WebContents* page) : WebContentsObserver(page) {}
  void DidStartLoading() override {
    ++calls;
    // Leaves while the page is going through its observers for this very notice.
    Observe(nullptr);
  }
  // Counts as well, so a call after leaving would raise the total above 1.
  void DidStartNavigation(NavigationHandle*) override { ++calls; }
  int calls = 0;
};

// Writes to the log when it is destroyed, which puts the moment its owner frees it in the same
// list as the notices. The list must still exist then.
class Record : public base::SupportsUserData::Data {
 public:
  explicit Record(std::vector<std::string>* log) : log_(log) {}
  ~Record() override { log_->push_back("user data freed"); }

 private:
  std::vector<std::string>* const log_;
};

TEST_F(WebContentsTest, ObserversLeavingInANoticeAndUserDataAfterTheDestroyedNotice) {
  const net::Url url = WriteDocument("a.html", "<p>a");
  std::unique_ptr<WebContents> page = MakePage();
  LeavingObserver leaving(page.get());
  testing_support::PageLog log(page.get());
  // Only the address serves as the key, so the value is of no account; being static gives it an
  // address of its own.
  static const int kKey = 0;
  page->SetUserData(&kKey, std::make_unique<Record>(&log.lines));
  Load(page.get(), url);
  log.RunUntil("DidStopLoading");
  // DidStartLoading was counted; DidStartNavigation, which follows it in the same load, was not.
  EXPECT_EQ(leaving.calls, 1);
  EXPECT_EQ(leaving.web_contents(), nullptr);

  log.lines.clear();
  page.reset();
  // Observers get their last notice while the page's user data still exists, so they may use it
  // there.
  EXPECT_THAT(log.lines, ElementsAre("WebContentsDestroyed", "user data freed"));
  EXPECT_EQ(log.web_contents(), nullptr);
}

TEST_F(WebContentsTest, ThreeLoadsAndBackLeaveTheSecondEntryCurrent) {
  std::unique_ptr<WebContents> page = MakePage();
  testing_support::PageLog log(page.get());
  for (const char* name : {"1.html", "2.html", "3.html"}) {
    Load(page.get(), WriteDocument(name, "<p>x"));
    log.RunUntil("DidStopLoading");
  }
  NavigationController& controller = page->GetController();
  // Goes from index 2 to index 1. The third entry stays in the list, which is why the count is
  // still 3 and going forward is possible.
  controller.GoBack();
  log.RunUntil("DidStopLoading");
  EXPECT_EQ(controller.GetCurrentEntryIndex(), 1);
  EXPECT_EQ(controller.GetEntryCount(), 3);
  EXPECT_TRUE(controller.CanGoForward());
  EXPECT_EQ(controller.GetLastCommittedEntry()->GetURL().spec(), WriteDocument("2.html", "<p>x").spec());
}

// Starts another load from inside the start of one.
class ReentrantLoader : public WebContentsObserver {
 public:
  // Records what a nested load meets: whether the controller says it is in a navigation, and
  // whether the load was refused with a null handle.
  ReentrantLoader(WebContents* page, net::Url url) : WebContentsObserver(page), url_(std::move(url)) {}
  void DidStartNavigation(NavigationHandle*) override {
    if (done_) return;
    // Set before the nested load, so that a notice from that load could not start another and
    // recurse.
    done_ = true;
    saw_in_navigation = web_contents()->GetController().in_navigation();
    nested_handle_null = !web_contents()->GetController().LoadURLWithParams(NavigationController::LoadURLParams(url_));
  }
  bool saw_in_navigation = false;
  bool nested_handle_null = false;

 private:
  net::Url url_;
  bool done_ = false;
};

TEST_F(WebContentsTest, ALoadInsideNavigationStartedSeesTheFlagAndIsRefused) {
  std::unique_ptr<WebContents> page = MakePage();
  ReentrantLoader loader(page.get(), WriteDocument("b.html", "<p>b"));
  testing_support::PageLog log(page.get());
  Load(page.get(), WriteDocument("a.html", "<p>a"));
  log.RunUntil("DidStopLoading");
  EXPECT_TRUE(loader.saw_in_navigation);
  EXPECT_TRUE(loader.nested_handle_null);
  // The flag must be down again once the outer load is through, or later loads would be refused
  // too.
  EXPECT_FALSE(page->GetController().in_navigation());
  // Only the outer load made an entry; the refused one left none.
  EXPECT_EQ(page->GetController().GetEntryCount(), 1);
}

// Destroys the page in the first notice of a load: the sequence stops there.
class DestroyingObserver : public WebContentsObserver {
 public:
  // Takes the address of the test's own pointer, so that it can destroy the page and the test can
  // see that it is gone.
  DestroyingObserver(std::unique_ptr<WebContents>* page) : WebContentsObserver(page->get()), page_(page) {}
  void DidStartNavigation(NavigationHandle*) override { page_->reset(); }

 private:
  std::unique_ptr<WebContents>* page_;
};

TEST_F(WebContentsTest, APageDestroyedInsideANoticeEndsTheSequence) {
  std::unique_ptr<WebContents> page = MakePage();
  DestroyingObserver destroyer(&page);
  Load(page.get(), WriteDocument("a.html", "<p>a"));
  // Checked without running the loop: the notice, and the destruction inside it, happen within the
  // load call itself, which must then return without touching the page.
  EXPECT_EQ(page, nullptr);
  // Tasks the page left behind run now and must cope with its absence.
  base::RunLoop().RunUntilIdle();
}

TEST_F(WebContentsTest, ScriptExecutionAnswersOnceAndFailsWhenTheRendererGoes) {
  std::unique_ptr<WebContents> page = MakePage();
  testing_support::PageLog log(page.get());
  Load(page.get(), WriteDocument("a.html", "<p>a"));
  log.RunUntil("DidStopLoading");

  std::vector<std::string> results;
  // Turns an answer into text, such as "ok 2" for the integer 2 or "failed -" when no integer
  // came, so that one list shows both the outcome and the number of answers.
  auto record = [](std::vector<std::string>* results, base::RepeatingClosure done, bool failed, base::Value value) {
    results->push_back(std::string(failed ? "failed" : "ok") + " " +
                       (value.is_int() ? std::to_string(value.GetInt()) : "-"));
    // The closure is null for the execution that is never expected to answer normally; that wait
    // goes through the log instead.
    if (done) done.Run();
  };
  base::RunLoop first;
  page->GetPrimaryMainFrame()->ExecuteJavaScript(u"1+1", 0, false, false,
                                                 base::BindOnce(record, &results, first.QuitClosure()));
  first.Run();
  EXPECT_THAT(results, ElementsAre("ok 2"));

  renderers_.last().hold_executions = true;
  page->GetPrimaryMainFrame()->ExecuteJavaScript(u"1+1", 0, false, false,
                                                 base::BindOnce(record, &results, base::RepeatingClosure()));
  // Lets the request reach the renderer before it is ended; otherwise no held reply would exist to
  // run later.
  base::RunLoop().RunUntilIdle();
  // The code given here is the one the page reports afterwards as its crash code.
  page->GetPrimaryMainFrameProcess()->Shutdown(2);
  log.RunUntil("PrimaryMainFrameRenderProcessGone " + std::to_string(base::TERMINATION_STATUS_PROCESS_WAS_KILLED));
  // The pending execution is answered as failed when the process goes, rather than being left
  // without an answer.
  EXPECT_THAT(results, ElementsAre("ok 2", "failed -"));
  EXPECT_TRUE(page->IsCrashed());
  EXPECT_EQ(page->GetCrashedErrorCode(), 2);
  EXPECT_EQ(page->GetRenderViewHost(), nullptr);
  // The renderer's late answer finds nobody waiting.
  std::move(renderers_.last().held_executions.front()).Run(false, "3");
  base::RunLoop().RunUntilIdle();
  // Still two: the late reply neither runs the callback again nor adds a result.
  EXPECT_EQ(results.size(), 2u);
}

TEST_F(WebContentsTest, AReloadAfterTheRendererWentStartsANewOneWithTheSwapInOrder) {
  const net::Url url = WriteDocument("a.html", "<p>a");
  // These outlive the lambda because the checks after it concern the last run; each run sets them
  // afresh.
  std::unique_ptr<WebContents> page;
  GlobalRenderFrameHostId old_id;
  size_t renderers_before = 0;
  testing_support::ExpectEveryRunGives(testing_support::KilledAndReloadedSequence("a.html"), [&] {
    page = MakePage();
    testing_support::PageLog log(page.get());
    renderers_before = renderers_.size();
    Load(page.get(), url);
    log.RunUntil("DidStopLoading");
    old_id = page->GetPrimaryMainFrame()->GetGlobalId();
    // The expected sequence begins with the renderer's end, so the notices of the first load are
    // dropped.
    log.Clear();
    page->GetPrimaryMainFrameProcess()->Shutdown(2);
    log.RunUntil("PrimaryMainFrameRenderProcessGone " + std::to_string(base::TERMINATION_STATUS_PROCESS_WAS_KILLED));
    // The old frame can't be found by its id any more, even before a new load replaces it.
    EXPECT_EQ(RenderFrameHost::FromID(old_id), nullptr);
    Load(page.get(), url);
    log.RunUntil("DidStopLoading");
    return log.lines;
  });
  // One renderer for the first load and one for the reload, counted from the start of the last
  // run.
  EXPECT_EQ(renderers_.size() - renderers_before, 2u);
  EXPECT_FALSE(page->IsCrashed());
  RenderFrameHost* main_frame = page->GetPrimaryMainFrame();
  EXPECT_NE(main_frame->GetGlobalId(), old_id);
  // The ended renderer's host went first; the new frame is still found by its id.
  EXPECT_EQ(RenderFrameHost::FromID(main_frame->GetGlobalId()), main_frame);
}

// A load asked for by an observer of the renderer's end, from inside that notice, goes as one asked for later:
// a new renderer, the same sequence.
TEST_F(WebContentsTest, AReloadFromTheProcessGoneNoticeStartsANewRenderer) {
  class ReloadWhenGone : public WebContentsObserver {
   public:
    ReloadWhenGone(WebContents* page, net::Url url) : WebContentsObserver(page), url_(std::move(url)) {}
    // Starts the new load while the page is still telling its observers that the process has gone.
    void PrimaryMainFrameRenderProcessGone(base::TerminationStatus) override { Load(web_contents(), url_); }

   private:
    net::Url url_;
  };
  const net::Url url = WriteDocument("a.html", "<p>a");
  std::unique_ptr<WebContents> page = MakePage();
  testing_support::PageLog log(page.get());
  Load(page.get(), url);
  log.RunUntil("DidStopLoading");
  const size_t renderers_before = renderers_.size();
  log.Clear();
  // Attached only after the first load, and after the renderer count was taken, so just the new
  // renderer is counted below.
  ReloadWhenGone reload(page.get(), url);
  page->GetPrimaryMainFrameProcess()->Shutdown(2);
  log.RunUntil("DidStopLoading");
  // The same table as for a reload asked for later, so the timing of the request must not change
  // the order of the notices.
  EXPECT_EQ(log.lines, testing_support::KilledAndReloadedSequence("a.html"));
  EXPECT_EQ(renderers_.size() - renderers_before, 1u);
  EXPECT_FALSE(page->IsCrashed());
}

// A document's own entries (its load and its moves within itself) are moved between within it: the hash-change
// sequence, the renderer told the entry's URL, the history kept whole. Once another document came between,
// going back to them loads their document anew.
TEST_F(WebContentsTest, HistoryMovesBetweenOneDocumentsEntriesStayInTheDocument) {
  const net::Url url = WriteDocument("d.html", "(played by the stand-in)");
  const net::Url other = WriteDocument("e.html", "(played by the stand-in)");
  std::unique_ptr<WebContents> page = MakePage();
  testing_support::PageLog log(page.get());
  Load(page.get(), url);
  log.RunUntil("DidStopLoading");
  const int32_t routing_id = page->GetPrimaryMainFrame()->GetRoutingID();
  // The renderer's own move within the document makes the second entry.
  renderers_.last().host()->DidCommitSameDocumentNavigation(routing_id, url.spec() + "#x");
  log.RunUntil("DidFinishNavigation main d.html committed=1 error=0");
  Load(page.get(), net::Url(url.spec() + "#y"));
  NavigationController& controller = page->GetController();
  // Checked straight after the call: a load that differs only in its fragment adds its entry
  // without waiting for the renderer.
  ASSERT_EQ(controller.GetEntryCount(), 3);

  // Each move: the entry gone to, its URL, and whether its document is loaded anew. After the third move a load
  // of another document makes a fourth entry; going back from it loads the first document anew, and that load
  // is a document of its own again.
  struct Move {
    // An index of -1 is not a place in the history; it stands for loading the other document.
    int index;
    std::string url;
    bool loads;
  };
  // Starting at index 2, the first three moves visit 1, 0 and 2 without a load. The other document
  // then becomes entry 3, and going back to 2 loads anew. The last move, to 1, loads as well,
  // although it differs from 2 only in its fragment.
  const Move kMoves[] = {{1, url.spec() + "#x", false}, {0, url.spec(), false},       {2, url.spec() + "#y", false},
                         {-1, other.spec(), true},      {2, url.spec() + "#y", true}, {1, url.spec() + "#x", true}};
  for (const Move& move : kMoves) {
    const size_t renderers = renderers_.size();
    log.Clear();
    if (move.index < 0) {
      Load(page.get(), other);
    } else {
      controller.GoToIndex(move.index);
    }
    if (move.loads) {
      log.RunUntil("DidStopLoading");
      EXPECT_EQ(log.lines.front(), "DidStartLoading") << move.url;
      // Searching backwards from position 0 tests only whether the text starts with the prefix. A
      // load must reach the renderer as a full commit.
      EXPECT_EQ(renderers_.last().calls.back().rfind("CommitNavigation ", 0), 0u) << move.url;
    } else {
      log.RunUntil("DidFinishNavigation main d.html committed=1 error=0");
      // Lets the message to the renderer arrive, and lets any surplus notice show up before the
      // lists are compared.
      base::RunLoop().RunUntilIdle();
      EXPECT_EQ(log.lines, testing_support::HashChangeSequence("d.html")) << move.url;
      EXPECT_EQ(renderers_.last().calls.back(),
                "CommitSameDocumentNavigation " + std::to_string(routing_id) + " " + move.url);
      EXPECT_EQ(renderers_.size(), renderers);
      // Moving about must neither add entries nor cut off those ahead.
      EXPECT_EQ(controller.GetEntryCount(), 3);
    }
    EXPECT_EQ(page->GetLastCommittedURL().spec(), move.url);
    // The plain load has no index to compare and must not be taken for a history move.
    if (move.index < 0) continue;
    EXPECT_EQ(controller.GetLastCommittedEntryIndex(), move.index) << move.url;
    // A move through the history is marked as one on its entry (the page's title follows it).
    EXPECT_TRUE(controller.GetLastCommittedEntry()->GetTransitionType() & kPageTransitionForwardBack) << move.url;
  }
  // Three entries of the first document and one of the other; going back from the last one did not
  // remove it.
  EXPECT_EQ(controller.GetEntryCount(), 4);
}

TEST_F(WebContentsTest, TheStandInPlaysTheHashChangeAndTheCloseSequencesOfTheTable) {
  const net::Url url = WriteDocument("d.html", "(played by the stand-in)");
  // The page and its log are kept between the parts, because each part goes on to look at the last
  // run's page after the helper returns. Each run replaces both.
  std::unique_ptr<WebContents> page;
  std::unique_ptr<testing_support::PageLog> log;
  int32_t routing_id = 0;
  testing_support::ExpectEveryRunGives(testing_support::HashChangeSequence("d.html"), [&] {
    page = MakePage();
    log = std::make_unique<testing_support::PageLog>(page.get());
    Load(page.get(), url);
    log->RunUntil("DidStopLoading");
    routing_id = page->GetPrimaryMainFrame()->GetRoutingID();
    log->Clear();
    // Here the renderer moves first and the main process only hears of it; in the next part it is
    // the other way round.
    renderers_.last().host()->DidCommitSameDocumentNavigation(routing_id, url.spec() + "#x");
    log->RunUntil("DidFinishNavigation main d.html committed=1 error=0");
    return log->lines;
  });

  // The main process's load of the same URL with another fragment: the same sequence, the renderer told.
  testing_support::ExpectEveryRunGives(testing_support::HashChangeSequence("d.html"), [&] {
    page = MakePage();
    log = std::make_unique<testing_support::PageLog>(page.get());
    Load(page.get(), url);
    log->RunUntil("DidStopLoading");
    log->Clear();
    Load(page.get(), net::Url(url.spec() + "#y"));
    log->RunUntil("DidFinishNavigation main d.html committed=1 error=0");
    return log->lines;
  });
  // The notices can all be in before the renderer has received its message, so the loop runs on
  // before its calls are read.
  base::RunLoop().RunUntilIdle();
  const std::vector<std::string>& calls = renderers_.last().calls;
  EXPECT_EQ(calls.back(), "CommitSameDocumentNavigation " +
                              std::to_string(page->GetPrimaryMainFrame()->GetRoutingID()) + " " + url.spec() + "#y");

  // The renderer's side of a close with a listener that asks: it asks for the leave-page dialog before it
  // answers the before-unload request.
  testing_support::ExpectEveryRunGives(testing_support::CloseWithBeforeUnloadSequence(), [&] {
    page = MakePage();
    log = std::make_unique<testing_support::PageLog>(page.get());
    Load(page.get(), url);
    log->RunUntil("DidStopLoading");
    routing_id = page->GetPrimaryMainFrame()->GetRoutingID();
    testing_support::StandInRenderer& renderer = renderers_.last();
    // The page must know of a listener beforehand, or closing would have no reason to ask the
    // renderer.
    renderer.host()->BeforeUnloadListenersChanged(routing_id, true);
    // The reply to the before-unload request is moved into the dialog's callback, so the renderer
    // answers once, and only after the dialog has been answered, with the same decision.
    renderer.before_unload = base::BindRepeating(
        [](RendererHost* host, int32_t routing_id, base::OnceCallback<void(bool)> reply) {
          host->RunJavaScriptDialog(routing_id, 3, u"", u"",
                                    base::BindOnce([](base::OnceCallback<void(bool)> reply, bool leave,
                                                      std::u16string) { std::move(reply).Run(leave); },
                                                   std::move(reply)));
        },
        renderer.host(), routing_id);
    log->Clear();
    renderer.host()->CloseWindow(routing_id);
    log->RunUntil("CloseContents");
    return log->lines;
  });
}

TEST_F(WebContentsTest, TheStandInPlaysTheWindowOpenSequenceOfTheTable) {
  const net::Url url = WriteDocument("f.html", "(played by the stand-in)");
  const net::Url opened_url = WriteDocument("f2.html", "(played by the stand-in)");
  std::unique_ptr<WebContents> page;
  std::unique_ptr<testing_support::PageLog> log;
  testing_support::ExpectEveryRunGives(testing_support::WindowOpenSequence(), [&] {
    page = MakePage();
    log = std::make_unique<testing_support::PageLog>(page.get());
    Load(page.get(), url);
    log->RunUntil("DidStopLoading");
    log->Clear();
    // The renderer's window.open: the ids of the new page's main frame come back, and its load follows.
    renderers_.last().host()->OpenWindow(page->GetPrimaryMainFrame()->GetRoutingID(), opened_url.spec(), "second", "",
                                         false,
                                         base::BindOnce([](int32_t routing_id, int32_t) { EXPECT_NE(routing_id, 0); }));
    log->RunUntil("opened DidStopLoading");
    return log->lines;
  });
  // The log is made anew for each run, so one page here means one opened page in the last run.
  ASSERT_EQ(log->opened_pages.size(), 1u);
  // The opened page shares its opener's process instead of starting a renderer.
  EXPECT_EQ(log->opened_pages.front()->GetPrimaryMainFrameProcess(), page->GetPrimaryMainFrameProcess());
}

TEST_F(WebContentsSchemeTest, TheTwoRedirectSequenceOfTheTable) {
  auto& loaders = browser_client_.loaders;
  // The chain is start, then hop, then page.html: two redirects before a document is served, all
  // within one navigation.
  loaders.Redirect("test://site/start", "test://site/hop");
  loaders.Redirect("test://site/hop", "test://site/page.html");
  loaders.Serve("test://site/page.html", "text/html", "(played by the stand-in)");
  testing_support::ExpectEveryRunGives(testing_support::TwoRedirectsSequence(), [&] {
    std::unique_ptr<WebContents> page = MakePage();
    testing_support::PageLog log(page.get());
    Load(page.get(), net::Url("test://site/start"));
    log.RunUntil("DidStopLoading");
    return log.lines;
  });
}

TEST_F(WebContentsSchemeTest, TheStandInPlaysTheKilledMidLoadSequenceOfTheTable) {
  auto& loaders = browser_client_.loaders;
  loaders.Serve("test://site/e.html", "text/html", "(played by the stand-in)");
  // The request is taken but not answered, so the iframe can't commit and the page is still
  // loading when its renderer is ended.
  loaders.Hold("test://site/held");
  testing_support::ExpectEveryRunGives(testing_support::KilledMidLoadSequence(), [&] {
    std::unique_ptr<WebContents> page = MakePage();
    testing_support::PageLog log(page.get());
    // As the renderer does: the main frame commits, asks for its iframe and the iframe's document, then goes
    // on parsing (its title and DOM ready wait in the main process for the iframe's commit, which never comes).
    renderers_.SetUpNext(base::BindRepeating([](testing_support::StandInRenderer* renderer) {
      renderer->on_commit = base::BindRepeating(
          [](testing_support::StandInRenderer* renderer, int32_t routing_id, int64_t navigation_id,
             const std::string& url, bool) {
            RendererHost* host = renderer->host();
            host->DidCommitNavigation(routing_id, navigation_id, url);
            host->CreateChildFrame(
                routing_id, "",
                base::BindOnce(
                    [](RendererHost* host, int32_t main_routing_id, int32_t child_routing_id, int32_t) {
                      // Only the reply brings the iframe's id, so its load is started here, before
                      // the main frame goes on.
                      host->BeginNavigation(child_routing_id, "test://site/held");
                      host->TitleChanged(main_routing_id, u"E");
                      host->DOMContentLoaded(main_routing_id);
                    },
                    host, routing_id));
          },
          renderer);
    }));
    Load(page.get(), net::Url("test://site/e.html"));
    // Waits until the iframe's load has started; ending the process sooner would give another
    // sequence.
    log.RunUntil("DidStartNavigation child test://site/held");
    page->GetPrimaryMainFrameProcess()->Shutdown(2);
    // The page must stop loading although the held request never finishes.
    log.RunUntil("DidStopLoading");
    EXPECT_TRUE(page->IsCrashed());
    return log.lines;
  });
}

TEST_F(WebContentsProcessPolicyTest, ALoadTheRendererDoesNotFitMovesThePageToANewOneWithTheSwapInOrder) {
  // This client remembers the scheme a renderer first served. The first renderer is therefore tied
  // to the file scheme and does not fit the "test" URL that follows.
  const net::Url first = WriteDocument("a.html", "(played by the stand-in)");
  browser_client_.loaders.Serve("test://site/page.html", "text/html", "(played by the stand-in)");
  browser_client_.loaders.Serve("test://site/other.html", "text/html", "(played by the stand-in)");
  std::unique_ptr<WebContents> page;
  size_t renderers_before = 0;
  testing_support::ExpectEveryRunGives(testing_support::RendererSwapSequence(), [&] {
    page = MakePage();
    testing_support::PageLog log(page.get());
    renderers_before = renderers_.size();
    Load(page.get(), first);
    log.RunUntil("DidStopLoading");
    log.Clear();
    Load(page.get(), net::Url("test://site/page.html"));
    log.RunUntil("DidStopLoading");
    return log.lines;
  });
  // One renderer for the file and one for the "test" page, counted within the last run.
  EXPECT_EQ(renderers_.size() - renderers_before, 2u);
  // The index taken before the run points to the renderer that the page left.
  EXPECT_THAT(renderers_.at(renderers_before).calls, ::testing::Contains(::testing::StartsWith("DeleteFrame ")))
      << "the left renderer deletes the page's frame";
  // A renderer that fits keeps the page.
  testing_support::PageLog log(page.get());
  // The scheme is the same as that of the page's present renderer, so neither a new process nor a
  // new frame is needed.
  Load(page.get(), net::Url("test://site/other.html"));
  log.RunUntil("DidStopLoading");
  EXPECT_EQ(renderers_.size() - renderers_before, 2u);
  EXPECT_THAT(log.lines, ::testing::Not(::testing::Contains("RenderFrameCreated main")));
}

// A close asked for through before-unload goes on to close the page when its listeners let it go, and is
// cancelled, with the observers told, when they keep it.
TEST_F(WebContentsTest, ABeforeUnloadDispatchForACloseClosesOrIsCancelled) {
  std::unique_ptr<WebContents> page = MakePage();
  testing_support::PageLog log(page.get());
  Load(page.get(), WriteDocument("e.html", "(played by the stand-in)"));
  log.RunUntil("DidStopLoading");
  const int32_t routing_id = page->GetPrimaryMainFrame()->GetRoutingID();
  testing_support::StandInRenderer& renderer = renderers_.last();
  renderer.host()->BeforeUnloadListenersChanged(routing_id, true);
  // The news of the listener must have arrived before the page is asked whether it needs to fire
  // the event.
  base::RunLoop().RunUntilIdle();
  ASSERT_TRUE(page->NeedToFireBeforeUnloadOrUnloadEvents());

  struct Case {
    bool leave;
    std::vector<std::string> lines;
  };
  // The refusal comes first, so the second row also shows that a cancelled close can be asked for
  // again on the same page.
  const Case cases[] = {
      {false, {"BeforeUnloadFired 0", "BeforeUnloadDialogCancelled"}},
      {true, {"BeforeUnloadFired 1", "CloseContents"}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.leave);
    renderer.before_unload = base::BindRepeating(
        [](bool leave, base::OnceCallback<void(bool)> reply) { std::move(reply).Run(leave); }, test_case.leave);
    log.Clear();
    page->DispatchBeforeUnload(/*auto_cancel=*/false);
    log.RunUntil(test_case.lines.back());
    // Runs past the last expected notice, so that anything told after it would appear in the
    // comparison.
    base::RunLoop().RunUntilIdle();
    EXPECT_EQ(log.lines, test_case.lines);
  }
}

TEST_F(WebContentsTest, ARendererNamingAnotherProcesssFrameIsEndedWhileTheOtherPageGoesOn) {
  std::unique_ptr<WebContents> first = MakePage();
  std::unique_ptr<WebContents> second = MakePage();
  testing_support::PageLog first_log(first.get());
  testing_support::PageLog second_log(second.get());
  Load(first.get(), WriteDocument("a.html", "<p>a"));
  first_log.RunUntil("DidStopLoading");
  Load(second.get(), WriteDocument("b.html", "<p>b"));
  second_log.RunUntil("DidStopLoading");
  ASSERT_EQ(renderers_.size(), 2u);
  // The test needs two processes; if the pages shared one, ending it would take both down.
  ASSERT_NE(first->GetPrimaryMainFrameProcess(), second->GetPrimaryMainFrameProcess());

  // The second renderer names a routing id it was never given.
  renderers_.last().host()->DOMContentLoaded(first->GetPrimaryMainFrame()->GetRoutingID() + 100);
  second_log.RunUntil("PrimaryMainFrameRenderProcessGone " +
                      std::to_string(base::TERMINATION_STATUS_PROCESS_WAS_KILLED));
  // Only the renderer that named the wrong frame is ended; the other page keeps its live frame and
  // can still load.
  EXPECT_TRUE(second->IsCrashed());
  EXPECT_FALSE(first->IsCrashed());
  EXPECT_TRUE(first->GetPrimaryMainFrame()->IsRenderFrameLive());
  first_log.lines.clear();
  Load(first.get(), WriteDocument("c.html", "<p>c"));
  first_log.RunUntil("DidStopLoading");
  EXPECT_EQ(first->GetLastCommittedURL(), WriteDocument("c.html", "<p>c"));
}

// Picks out the log entries that begin with the prefix, in their order, so that a test can ignore
// unrelated notices.
std::vector<std::string> LinesStartingWith(const testing_support::PageLog& log, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : log.lines) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

// A top frame's request starts from the window's bounds and changes what it names; a request of half a
// position or half a size ends its renderer.
TEST_F(WebContentsTest, WindowBoundsRequestsStartFromTheWindowsBoundsAndHalfARequestEndsTheRenderer) {
  std::unique_ptr<WebContents> page = MakePage();
  testing_support::PageLog log(page.get());
  // Gives the window known bounds, from which the missing halves of the requests are filled in.
  log.window_bounds = gfx::Rect(10, 20, 400, 300);
  Load(page.get(), WriteDocument("a.html", "<p>a"));
  log.RunUntil("DidStopLoading");
  const int routing_id = page->GetPrimaryMainFrame()->GetRoutingID();
  RendererHost* renderer = renderers_.last().host();
  // Position alone: the size stays 400x300. The next request gives size alone and keeps 30,40, the
  // position just set, not the original 10,20. The third names everything, so nothing is carried
  // over.
  renderer->RequestWindowBounds(routing_id, 30, 40, std::nullopt, std::nullopt);
  renderer->RequestWindowBounds(routing_id, std::nullopt, std::nullopt, 300, 200);
  renderer->RequestWindowBounds(routing_id, 1, 2, 3, 4);
  log.RunUntil("SetContentsBounds 1,2 3x4");
  EXPECT_THAT(
      LinesStartingWith(log, "SetContentsBounds"),
      ElementsAre("SetContentsBounds 30,40 400x300", "SetContentsBounds 30,40 300x200", "SetContentsBounds 1,2 3x4"));

  // An x without a y is half a position, which ends the renderer and is not completed from the
  // window's bounds.
  renderer->RequestWindowBounds(routing_id, 5, std::nullopt, std::nullopt, std::nullopt);
  log.RunUntil("PrimaryMainFrameRenderProcessGone " + std::to_string(base::TERMINATION_STATUS_PROCESS_WAS_KILLED));
  // Still three, so the bad request was not passed on before its renderer was ended.
  EXPECT_EQ(LinesStartingWith(log, "SetContentsBounds").size(), 3u);
}

// A key the renderer leaves unanswered for the hang delay makes it unresponsive, once however many keys wait;
// its next answer makes it responsive. A page that goes with keys unanswered tells nothing more.
TEST_F(WebContentsTest, AKeyLeftUnansweredMakesTheRendererUnresponsiveUntilItAnswers) {
  // The delay is shared by the whole process. It is zero while this page is made and loaded, and
  // is set back before the keys are sent; this page goes on with zero while pages made later get
  // the default.
  InputHangMonitor::SetHangDelayForTesting(base::TimeDelta());
  std::unique_ptr<WebContents> page = MakePage();
  testing_support::PageLog log(page.get());
  Load(page.get(), WriteDocument("a.html", "<p>a"));
  log.RunUntil("DidStopLoading");
  InputHangMonitor::SetHangDelayForTesting(InputHangMonitor::kDefaultHangDelay);
  testing_support::StandInRenderer& renderer = renderers_.last();
  // The renderer keeps the replies to its keys, so the test decides when each is answered.
  renderer.hold_keys = true;
  RenderWidgetHost* widget = page->GetRenderViewHost()->GetWidget();
  NativeKeyboardEvent key;
  key.type = InputEvent::kRawKeyDown;
  widget->ForwardKeyboardEvent(key);
  // A second key waits as well, yet the page must report only one hang for both.
  widget->ForwardKeyboardEvent(key);
  log.RunUntil("RendererUnresponsive");
  // The notice may come before both keys have reached the renderer. The number of turns is bounded
  // so that a lost key fails the next check and doesn't hang the test.
  for (int turn = 0; turn < 1000 && renderer.held_keys.size() < 2; ++turn) base::RunLoop().RunUntilIdle();
  ASSERT_EQ(renderer.held_keys.size(), 2u);
  std::move(renderer.held_keys[0]).Run(false);
  log.RunUntil("RendererResponsive");
  // The second key waits anew: the delay is 0, so it is a hang again at once.
  log.RunUntil("RendererUnresponsive");
  // Goes with the second key still waiting; the late reply below then has no page to report to.
  page.reset();
  std::move(renderer.held_keys[1]).Run(false);
  base::RunLoop().RunUntilIdle();
  EXPECT_THAT(LinesStartingWith(log, "Renderer"),
              ElementsAre("RendererUnresponsive", "RendererResponsive", "RendererUnresponsive"));
}

// Answers dialogs as a test asks: at once, never (the callback dropped), or later.
class DialogDelegate : public WebContentsDelegate, public JavaScriptDialogManager {
 public:
  // Serves as its own dialog manager, so one object both receives the page's question and decides
  // how it is answered.
  JavaScriptDialogManager* GetJavaScriptDialogManager(WebContents*) override { return this; }
  void RunJavaScriptDialog(WebContents*, RenderFrameHost*, JavaScriptDialogType type, const std::u16string& message,
                           const std::u16string&, DialogClosedCallback callback) override {
    kinds.push_back(static_cast<int>(type));
    // Returning here destroys the callback without running it, which is the case of a dialog that
    // goes away unanswered.
    if (drop) return;
    std::move(callback).Run(true, u"typed");
  }
  void RunBeforeUnloadDialog(WebContents*, RenderFrameHost*, bool, DialogClosedCallback callback) override {
    std::move(callback).Run(true, u"");
  }
  bool drop = false;
  std::vector<int> kinds;
};

TEST_F(WebContentsTest, EveryDialogIsAnsweredExactlyOnce) {
  std::unique_ptr<WebContents> page = MakePage();
  testing_support::PageLog log(page.get());
  Load(page.get(), WriteDocument("a.html", "<p>a"));
  log.RunUntil("DidStopLoading");
  const int routing_id = page->GetPrimaryMainFrame()->GetRoutingID();
  // Declared after the page and so destroyed before it, which is why the page is detached from it
  // at the end of the test.
  DialogDelegate delegate;

  struct Case {
    const char* name;
    bool has_delegate;
    bool drop;
    std::string answer;
  };
  // An answer is the success flag, a space and the typed text, so "0 " means dismissed with no
  // text. A dropped callback must give the same answer as having no delegate.
  const Case cases[] = {
      {"no delegate", false, false, "0 "},
      {"answered", true, false, "1 typed"},
      {"callback dropped", true, true, "0 "},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    page->SetDelegate(test_case.has_delegate ? &delegate : nullptr);
    delegate.drop = test_case.drop;
    std::vector<std::string> answers;
    base::RunLoop run_loop;
    renderers_.last().host()->RunJavaScriptDialog(
        routing_id, 2, u"question", u"",
        base::BindOnce(
            [](std::vector<std::string>* answers, base::RepeatingClosure quit, bool success, std::u16string text) {
              answers->push_back(std::string(success ? "1 " : "0 ") + base::UTF16ToUTF8(text));
              quit.Run();
            },
            &answers, run_loop.QuitClosure()));
    run_loop.Run();
    // Runs on after the first answer, so that a second one would be seen in the list.
    base::RunLoop().RunUntilIdle();
    EXPECT_THAT(answers, ElementsAre(test_case.answer));
  }
  // Two of the three cases reached the delegate. The dropped one counts, as its type is noted
  // before the callback is let go.
  EXPECT_THAT(delegate.kinds, ElementsAre(2, 2));
  page->SetDelegate(nullptr);
}

}  // namespace
}  // namespace content
