// Pages in a real renderer child: the content test child started with --type=renderer.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/browser/web_contents_delegate.h"
#include "engine/content/test/test_browser_context.h"
#include "engine/net/file_url.h"
#include "tests/engine/content/renderer_child_test.h"
#include "tests/support/child_launch_test.h"
#include "tests/support/page_sequence_table.h"
#include "tests/support/page_test_harness.h"
#include "tests/support/test_url_loader_factory.h"

namespace content {
namespace {

using ::testing::ElementsAre;

// Checks the order of notices for a page with an iframe and two scripts, then uses the loaded page
// to check the frame tree and how script results come back to the main process.
TEST_F(RendererChildPageTest, APageWithAnIframeAndScriptsLoadsInTheChild) {
  WriteDocument("inner.html", "<p>inner");
  WriteDocument("s.js", "console.log('src ' + document.title)");
  const net::Url url = WriteDocument(
      "index.html",
      "<title>T</title><script>console.error('x')</script><iframe src=inner.html></iframe><script src=s.js></script>");
  // Declared outside the lambda, so that the page of the last run is still there for the checks
  // after it. The log belongs to a single run.
  std::unique_ptr<WebContents> page;
  testing_support::ExpectEveryRunGives(testing_support::MainFrameAndIframeSequence(), [&] {
    page = WebContents::Create(WebContents::CreateParams(&context_));
    testing_support::PageLog log(page.get());
    page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(url));
    log.RunUntil("DidStopLoading");
    return log.lines;
  });
  EXPECT_EQ(page->GetTitle(), u"T");

  RenderFrameHost* main_frame = page->GetPrimaryMainFrame();
  RenderFrameHost* child = nullptr;
  // Only the iframe has a parent, so the walk leaves it in child. The callback returns nothing and
  // cannot stop the walk; with several subframes the last one visited would be kept.
  page->ForEachRenderFrameHost(base::BindRepeating(
      [](RenderFrameHost** child, RenderFrameHost* frame) {
        if (frame->GetParent()) *child = frame;
      },
      &child));
  ASSERT_NE(child, nullptr);
  // Eval gives a result as JSON text, so a string comes back inside quotes while a number or a
  // boolean does not.
  EXPECT_EQ(Eval(main_frame, u"document.URL"), "\"" + url.spec() + "\"");
  // Writes the same text to the same name again, just to get the file's URL.
  EXPECT_EQ(Eval(child, u"document.URL"), "\"" + WriteDocument("inner.html", "<p>inner").spec() + "\"");
  EXPECT_EQ(Eval(main_frame, u"frameElement === null"), "true");
  EXPECT_EQ(Eval(child, u"frameElement.tagName"), "\"IFRAME\"");
  EXPECT_EQ(Eval(main_frame, u"1+1"), "2");
  // A script error gives the bare word failed. A script that returned that word as a string would
  // give it in quotes, so the two stay distinct.
  EXPECT_EQ(Eval(main_frame, u"throw new Error('no')"), "failed");
  // A promise is waited for and its value returned, here 7; a rejected one counts as a failure
  // like a thrown error.
  EXPECT_EQ(Eval(main_frame, u"Promise.resolve(7)"), "7");
  EXPECT_EQ(Eval(main_frame, u"Promise.reject(new Error('no'))"), "failed");
}

TEST_F(RendererChildPageTest, AHashChangeIsASameDocumentNavigationWithoutLoadingNotices) {
  std::unique_ptr<testing_support::PageLog> log;
  std::unique_ptr<WebContents> page;
  testing_support::ExpectEveryRunGives(testing_support::HashChangeSequence("d.html"), [&] {
    page = LoadedPage(&context_, WriteDocument("d.html", "<p>d"), &log);
    // The script reads its new hash at once, in the renderer. The main process hears of the
    // navigation separately, which is why the run goes on waiting after Eval has returned.
    EXPECT_EQ(Eval(page->GetPrimaryMainFrame(), u"location.hash = 'x'; location.hash"), "\"#x\"");
    // A move within the document brings no DidStopLoading, so the end of the navigation is the
    // line to wait for.
    log->RunUntil("DidFinishNavigation main d.html committed=1 error=0");
    return log->lines;
  });
  EXPECT_EQ(page->GetLastCommittedURL().ref(), "x");
  // One entry for d.html and one for d.html#x: the move adds to the history although no document
  // was loaded.
  EXPECT_EQ(page->GetController().GetEntryCount(), 2);
  // pushState changes the document's URL without loading e.html; the file is written only to get
  // the URL to compare with.
  EXPECT_EQ(Eval(page->GetPrimaryMainFrame(), u"history.pushState(null, '', 'e.html'); document.URL"),
            "\"" + WriteDocument("e.html", "").spec() + "\"");
  // No new document has begun to load, so the state does not fall back to "loading".
  EXPECT_EQ(Eval(page->GetPrimaryMainFrame(), u"document.readyState"), "\"complete\"");
}

// A load of the document's own URL with another fragment moves within the document as a hash change does,
// and the renderer's document takes the new URL; the URL without a fragment, or one of a data: document,
// loads anew.
TEST_F(RendererChildPageTest, AFragmentLoadFromTheMainProcessMovesWithinTheDocument) {
  std::unique_ptr<testing_support::PageLog> log;
  std::unique_ptr<WebContents> page;
  const net::Url url = WriteDocument("d.html", "<p>d");
  // The same table as for a hash change made by script: observers should see no difference between
  // a move started in the renderer and one started here.
  testing_support::ExpectEveryRunGives(testing_support::HashChangeSequence("d.html"), [&] {
    page = LoadedPage(&context_, url, &log);
    page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(net::Url(url.spec() + "#y")));
    log->RunUntil("DidFinishNavigation main d.html committed=1 error=0");
    return log->lines;
  });
  // Read from the renderer's document, so it shows that the new URL arrived there and not just in
  // the main process's history entry.
  EXPECT_EQ(Eval(page->GetPrimaryMainFrame(), u"location.hash"), "\"#y\"");
  EXPECT_EQ(page->GetController().GetEntryCount(), 2);
  // The order matters. The page stands at d.html#y when the URL without a fragment is loaded, and
  // the last two specs differ only in their fragment, which for a file would be a move within the
  // document.
  for (const std::string& spec :
       {url.spec(), std::string("data:text/html,<p>x#a"), std::string("data:text/html,<p>x#b")}) {
    log->Clear();
    page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(net::Url(spec)));
    log->RunUntil("DidStopLoading");
    // A move within the document would not start with this line, so the first line is enough to
    // tell a real load.
    EXPECT_EQ(log->lines.front(), "DidStartLoading") << spec;
  }
}

// Each script waits inside the dialog call, so the value Eval returns already holds the delegate's
// answer.
TEST_F(RendererChildPageTest, DialogsBlockThePageUntilTheDelegateAnswers) {
  std::unique_ptr<testing_support::PageLog> log;
  std::unique_ptr<WebContents> page = LoadedPage(&context_, WriteDocument("q.html", "<p>q"), &log);
  RenderFrameHost* frame = page->GetPrimaryMainFrame();
  struct Case {
    const char* code;
    bool accept;
    const char* text;
    std::string answer;
  };
  // The answers follow the script rules: a prompt that is accepted gives the typed text and not
  // its default "p", one that is dismissed gives null even though a text was supplied, and alert
  // gives undefined either way.
  const Case cases[] = {
      {"confirm('q')", true, "", "true"},
      {"confirm('q')", false, "", "false"},
      {"prompt('q', 'p')", true, "typed", "\"typed\""},
      {"prompt('q', 'p')", false, "typed", "null"},
      {"alert('q') === undefined", true, "", "true"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.code);
    // Set before the script runs, because the dialog is answered while Eval is still waiting for
    // its result.
    log->dialog_accept = test_case.accept;
    log->dialog_text = base::UTF8ToUTF16(test_case.text);
    EXPECT_EQ(Eval(frame, base::UTF8ToUTF16(test_case.code)), test_case.answer);
  }
  // One line for each of the five dialogs. The log is not cleared between cases, so the count
  // covers them all.
  EXPECT_EQ(log->lines.size(), 5u);
  // Without a delegate the renderer gets (false, "") at once.
  page->SetDelegate(nullptr);
  // The count below stays at 5, which shows that the answer did not come from the log.
  EXPECT_EQ(Eval(frame, u"confirm('q')"), "false");
  EXPECT_EQ(log->lines.size(), 5u);
}

// The opener's script may hold a reference to the new window, so both pages have to live in one
// renderer process.
TEST_F(RendererChildPageTest, WindowOpenMakesAPageInTheSameRendererThatLoads) {
  WriteDocument("f2.html", "<p>second");
  std::unique_ptr<testing_support::PageLog> log;
  std::unique_ptr<WebContents> page;
  testing_support::ExpectEveryRunGives(testing_support::WindowOpenSequence(), [&] {
    page = LoadedPage(&context_, WriteDocument("f.html", "<p>f"), &log);
    EXPECT_EQ(Eval(page->GetPrimaryMainFrame(), u"window.open('f2.html', 'second') !== null"), "true");
    // Lines of the new page stand in the opener's log with "opened" in front, so this waits for
    // the new page's load and not for the opener's.
    log->RunUntil("opened DidStopLoading");
    return log->lines;
  });
  ASSERT_EQ(log->opened_pages.size(), 1u);
  // A plain pointer: the log owns the opened page, so the log must not be replaced or destroyed
  // while this is in use.
  WebContents* opened = log->opened_pages.front().get();
  EXPECT_EQ(opened->GetPrimaryMainFrameProcess(), page->GetPrimaryMainFrameProcess());
  EXPECT_EQ(Eval(opened->GetPrimaryMainFrame(), u"document.body.textContent"), "\"second\"");
}

TEST_F(RendererChildPageTest, WindowCloseRunsTheBeforeUnloadListenerAndTheLeavePageDialogFirst) {
  std::unique_ptr<testing_support::PageLog> log;
  std::unique_ptr<WebContents> page;
  // The listener does nothing but call preventDefault, which is what asks for the leave-page
  // dialog.
  const net::Url url =
      WriteDocument("g.html", "<script>addEventListener('beforeunload', (e) => e.preventDefault())</script>");
  testing_support::ExpectEveryRunGives(testing_support::CloseWithBeforeUnloadSequence(), [&] {
    page = LoadedPage(&context_, url, &log);
    // The main process must know of the listener before the close begins, or it could close the
    // page without asking the renderer.
    EXPECT_TRUE(page->NeedToFireBeforeUnloadOrUnloadEvents());
    // The script returns before the close is through, so its result is not looked at and the run
    // waits for CloseContents.
    Eval(page->GetPrimaryMainFrame(), u"window.close()");
    log->RunUntil("CloseContents");
    return log->lines;
  });

  // Answered "stay": the page is not closed.
  log->Clear();
  // The earlier CloseContents only told the delegate; the test still owns the page, so the same
  // page can be asked to close a second time.
  log->dialog_accept = false;
  Eval(page->GetPrimaryMainFrame(), u"window.close()");
  log->RunUntil("BeforeUnloadDialogCancelled");
  // Lets a CloseContents that should not come arrive before the lines are compared.
  base::RunLoop().RunUntilIdle();
  // The renderer's listener ran and the dialog was shown, then the answer came back as 0, do not
  // proceed. No line follows the cancel.
  EXPECT_THAT(log->lines,
              ElementsAre("RunBeforeUnloadDialog main", "BeforeUnloadFired 0", "BeforeUnloadDialogCancelled"));
}

TEST_F(RendererChildPageTest, AMissingFileAndAnUnknownSchemeCommitErrorPages) {
  struct Case {
    net::Url url;
    std::string finish;
  };
  // Both loads still commit, as committed=1 says, and differ in the error they carry: -6 for the
  // missing file and -302 for the scheme that nothing serves.
  const Case cases[] = {
      {net::FilePathToFileUrl(pages_dir_.GetPath().Append("missing.html")),
       "DidFinishNavigation main missing.html committed=1 error=-6"},
      {net::Url("nothing-serves-this://x/"),
       "DidFinishNavigation main nothing-serves-this://x/ committed=1 error=-302"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.url.spec());
    std::vector<std::string> expected =
        testing_support::MissingFileSequence(testing_support::PageLog::Short(test_case.url));
    // Index 6 depends on the layout of the table: a line added ahead of it there would make this
    // overwrite the wrong entry.
    expected[6] = test_case.finish;  // the table's is the missing file's
    std::unique_ptr<WebContents> page;
    testing_support::ExpectEveryRunGives(expected, [&] {
      page = WebContents::Create(WebContents::CreateParams(&context_));
      testing_support::PageLog log(page.get());
      page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(test_case.url));
      log.RunUntil("DidStopLoading");
      return log.lines;
    });
    // The HTML parser gives even an empty file a body, so a null body tells the error document
    // from a page that was parsed.
    EXPECT_EQ(Eval(page->GetPrimaryMainFrame(), u"document.body === null"), "true");
  }
}

TEST_F(RendererChildPageTest, AKilledRendererIsToldAndAReloadStartsANewOneInTableOrder) {
  const net::Url url = WriteDocument("a.html", "<p>a");
  std::unique_ptr<testing_support::PageLog> log;
  std::unique_ptr<WebContents> page;
  base::ProcessId first_pid = 0;
  testing_support::ExpectEveryRunGives(testing_support::KilledAndReloadedSequence("a.html"), [&] {
    page = LoadedPage(&context_, url, &log);
    // Taken before the shutdown, because after the reload a new process stands behind the page.
    first_pid = page->GetPrimaryMainFrameProcess()->GetPid();
    page->GetPrimaryMainFrameProcess()->Shutdown(2);
    // Waits until the loss has been told before loading again, so that the notices of the end and
    // of the reload cannot mix.
    log->RunUntil("PrimaryMainFrameRenderProcessGone 2");
    page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(url));
    log->RunUntil("DidStopLoading");
    return log->lines;
  });
  EXPECT_NE(page->GetPrimaryMainFrameProcess()->GetPid(), first_pid);
  // The new load clears the crashed state that the kill left behind.
  EXPECT_FALSE(page->IsCrashed());
}

TEST_F(RendererChildPageTest, AHundredThousandNestedElementsLoadAndGoWithoutExhaustingTheStack) {
  // object elements keep the parser's own scope checks short (html_tree_builder_test.cc says why).
  constexpr int kDepth = 100000;
  std::string html;
  // None of these is closed, so each one opens inside the one before and the span ends up 100,000
  // levels down. Code that walks or frees the tree with one call per level would run out of stack.
  for (int i = 0; i < kDepth; ++i) html += "<object>";
  html +=
      "<span id=deepest>x</span><script>console.log('deep ' + document.getElementById('deepest').textContent)"
      "</script>";
  std::unique_ptr<WebContents> page = WebContents::Create(WebContents::CreateParams(&context_));
  testing_support::PageLog log(page.get());
  page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(WriteDocument("deep.html", html)));
  log.RunUntil("DidStopLoading");
  // Looks for two lines instead of the whole sequence, since the point is that the script reached
  // the deepest element and the load came to its end.
  EXPECT_THAT(log.lines, ::testing::Contains("Console main 1 deep x 1 deep.html"));
  EXPECT_THAT(log.lines, ::testing::Contains("DidFinishLoad main"));
  EXPECT_EQ(Eval(page->GetPrimaryMainFrame(), u"document.getElementById('deepest').textContent"), "\"x\"");
  // The next document frees the deep one in the renderer.
  page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(WriteDocument("flat.html", "<p>f")));
  log.RunUntil("DidStopLoading");
  // An answer from the second document shows that the renderer is still running after the deep one
  // was replaced.
  EXPECT_EQ(Eval(page->GetPrimaryMainFrame(), u"document.body.textContent"), "\"f\"");
}

// The loaders are set up once, before the runs, and answer every run alike; start leads to hop and
// hop to page.html.
TEST_F(RendererChildSchemeTest, TheTwoRedirectSequenceOfTheTable) {
  auto& loaders = browser_client_.loaders;
  loaders.Redirect("test://site/start", "test://site/hop");
  loaders.Redirect("test://site/hop", "test://site/page.html");
  loaders.Serve("test://site/page.html", "text/html", "<p>page");
  testing_support::ExpectEveryRunGives(testing_support::TwoRedirectsSequence(), [&] {
    std::unique_ptr<WebContents> page = WebContents::Create(WebContents::CreateParams(&context_));
    testing_support::PageLog log(page.get());
    page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(net::Url("test://site/start")));
    log.RunUntil("DidStopLoading");
    return log.lines;
  });
}

TEST_F(RendererChildSchemeTest, ARendererKilledMidLoadIsToldInTableOrder) {
  auto& loaders = browser_client_.loaders;
  loaders.Serve("test://site/e.html", "text/html", "<title>E</title><iframe src=test://site/held></iframe>");
  // The iframe's request is held without an answer, so the page cannot finish loading and the kill
  // is sure to fall in the middle of the load.
  loaders.Hold("test://site/held");
  testing_support::ExpectEveryRunGives(testing_support::KilledMidLoadSequence(), [&] {
    std::unique_ptr<WebContents> page = WebContents::Create(WebContents::CreateParams(&context_));
    testing_support::PageLog log(page.get());
    page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(net::Url("test://site/e.html")));
    // By now the main document has been committed and its iframe is under way; an earlier kill
    // would give another sequence.
    log.RunUntil("DidStartNavigation child test://site/held");
    page->GetPrimaryMainFrameProcess()->Shutdown(2);
    // The iframe's answer never comes, so it is the loss of the renderer that has to end the load.
    // Without that this wait would not finish.
    log.RunUntil("DidStopLoading");
    // Checked inside the run because the page lives only as long as the lambda.
    EXPECT_TRUE(page->IsCrashed());
    EXPECT_FALSE(page->IsLoading());
    return log.lines;
  });
}

TEST_F(RendererChildProcessPolicyTest, ALoadTheRendererDoesNotFitMovesThePageToANewChildWithTheSwapInOrder) {
  const net::Url first = WriteDocument("a.html", "<p>a");
  browser_client_.loaders.Serve("test://site/page.html", "text/html", "<p>page");
  std::unique_ptr<WebContents> page;
  base::ProcessId first_pid = 0;
  testing_support::ExpectEveryRunGives(testing_support::RendererSwapSequence(), [&] {
    page = WebContents::Create(WebContents::CreateParams(&context_));
    testing_support::PageLog log(page.get());
    page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(first));
    log.RunUntil("DidStopLoading");
    first_pid = page->GetPrimaryMainFrameProcess()->GetPid();
    // Drops the lines of the first load, so that only those of the swap are compared with the
    // table.
    log.Clear();
    page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(net::Url("test://site/page.html")));
    log.RunUntil("DidStopLoading");
    return log.lines;
  });
  EXPECT_NE(page->GetPrimaryMainFrameProcess()->GetPid(), first_pid);
  EXPECT_EQ(Eval(page->GetPrimaryMainFrame(), u"document.URL"), "\"test://site/page.html\"");
}

TEST_F(RendererChildSchemeTest, TwoRedirectsFromATestLoaderThenTheDocumentAndItsSubResourcesFromTheSameLoaders) {
  auto& loaders = browser_client_.loaders;
  loaders.Redirect("test://site/start", "test://site/hop");
  loaders.Redirect("test://site/hop", "test://site/page.html");
  loaders.Serve("test://site/page.html", "text/html", "<iframe src=inner.html></iframe><script src=s.js></script>");
  loaders.Serve("test://site/inner.html", "text/html", "<p>inner");
  loaders.Serve("test://site/s.js", "text/javascript", "console.log('ran ' + document.URL)");
  std::unique_ptr<WebContents> page = WebContents::Create(WebContents::CreateParams(&context_));
  testing_support::PageLog log(page.get());
  page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(net::Url("test://site/start")));
  log.RunUntil("DidStopLoading");
  // The script blocks the main document's parser, so its console line comes before
  // DOMContentLoaded main. The main frame's load waits for the iframe, so the child finishes
  // first. A title notice comes although the document has no title element.
  EXPECT_THAT(
      log.lines,
      ElementsAre("DidStartLoading", "DidStartNavigation main test://site/start", "RenderFrameCreated main",
                  "RenderFrameHostChanged old main", "DidRedirectNavigation main test://site/hop",
                  "DidRedirectNavigation main test://site/page.html",
                  "ReadyToCommitNavigation main test://site/page.html", "NavigationEntryCommitted",
                  "DidFinishNavigation main test://site/page.html committed=1 error=0", "RenderFrameCreated child",
                  "DidStartNavigation child test://site/inner.html",
                  "ReadyToCommitNavigation child test://site/inner.html",
                  "Console main 1 ran test://site/page.html 1 test://site/s.js", "TitleWasSet", "DOMContentLoaded main",
                  "DidFinishNavigation child test://site/inner.html committed=1 error=0", "DOMContentLoaded child",
                  "DidFinishLoad child", "DidFinishLoad main", "DidStopLoading"));
  // Each redirect target is asked for as a request of its own, so the chain shows up as three
  // requests before those of the iframe and the script.
  EXPECT_THAT(loaders.requests, ElementsAre("test://site/start", "test://site/hop", "test://site/page.html",
                                            "test://site/inner.html", "test://site/s.js"));
  // Each factory passed the wrap hook once: the document's, the iframe's, the script's.
  EXPECT_THAT(browser_client_.wrapped, ElementsAre("navigation", "navigation", "sub-resource"));
  // The end of the redirect chain is what gets committed, not the URL that was asked for.
  EXPECT_EQ(page->GetLastCommittedURL().spec(), "test://site/page.html");
}

}  // namespace
}  // namespace content
