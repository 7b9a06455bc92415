// The engine's notices about a page as its events, in their order, over a stand-in renderer.

#include <gtest/gtest.h>

#include <string>

#include "src/browser/page/api/web_page.h"
#include "tests/src/browser/page/api/page_test_fixture.h"

namespace api {
namespace {

// Drives pages through loads, failed loads, history moves and destruction in mid-load, and
// compares what they emit with expected text. A test creates the page from script, starts a load
// with LoadPage or page._loadURL, and then reads the script-side events list that a page passed
// through record() writes to. Events() joins that list with line breaks, so one comparison covers
// names, arguments and order. Loads finish asynchronously, so the list has to be read after the
// load has stopped, except where the test expects a failure at once.
class WebPageEventsTest : public PageTest {
 protected:
  std::string Events() { return RunToString("events.join('\\n')"); }
};

TEST_F(WebPageEventsTest, AFileLoadGivesTheMainRoadsEventsInOrder) {
  const net::Url url = WriteDocument("index.html", "<title>T</title><p>hi");
  Run("globalThis.page = record(new webContents.WebContents({}))");
  LoadPage(url);
  // Read after the load, because the page gets its renderer process on the way; the expected text
  // below needs the id for the two frame events.
  const std::string pid = RunToString("page.getProcessId()");
  // The first navigation starts before the page has a renderer: its frame has no process yet, and the renderer
  // makes the frame before the commit. The stand-in renderer commits without a title of its own: the file's name
  // stands in, not explicit.
  EXPECT_EQ(Events(),
            "did-start-loading\n"
            "did-start-navigation " +
                url.spec() +
                " false true -1 0\n"
                "frame-created {\"frame\":{}}\n"
                "navigation-entry-committed " +
                url.spec() +
                " true false\n"
                "did-frame-navigate " +
                url.spec() + " 200 OK true " + pid +
                " 1\n"
                "did-navigate " +
                url.spec() +
                " 200 OK\n"
                "page-title-updated index.html false\n"
                "dom-ready\n"
                "did-frame-finish-load true " +
                pid +
                " 1\n"
                "did-finish-load\n"
                "did-stop-loading");
  EXPECT_EQ(RunToString("page.getURL()"), url.spec());
  EXPECT_FALSE(RunToBool("page.isLoading()"));
}

TEST_F(WebPageEventsTest, AMissingFileFailsProvisionallyWithAWarning) {
  const net::Url url = net::FilePathToFileUrl(pages_dir_.GetPath().Append("missing.html"));
  // The warning listener goes in before the load, so a warning raised during it is not missed.
  Run("globalThis.warnings = []; process.on('warning', (w) => warnings.push(w.name + ': ' + w.message));"
      "globalThis.page = record(new webContents.WebContents({}))");
  LoadPage(url);
  // A process warning reaches its listeners in a later turn of the script runtime, so that turn
  // has to run before warnings is read.
  RunPendingTasks();
  const std::string pid = RunToString("page.getProcessId()");
  const std::string failure = "-6 ERR_FILE_NOT_FOUND " + url.spec() + " true " + pid + " 1";
  // The failed load still commits an entry, but the two failure events take the place of
  // did-frame-navigate, the title, dom-ready and the finish events. did-stop-loading still closes
  // the sequence.
  EXPECT_EQ(Events(),
            "did-start-loading\n"
            "did-start-navigation " +
                url.spec() +
                " false true -1 0\n"
                "frame-created {\"frame\":{}}\n"
                "navigation-entry-committed " +
                url.spec() +
                " true false\n"
                "did-fail-provisional-load " +
                failure +
                "\n"
                "did-fail-load " +
                failure +
                "\n"
                "did-stop-loading");
  EXPECT_EQ(RunToString("warnings.join()"),
            "kestrane: Failed to load URL: " + url.spec() + " with error: ERR_FILE_NOT_FOUND");
}

TEST_F(WebPageEventsTest, URLsThatCannotLoadFailAtOnce) {
  Run("globalThis.page = record(new webContents.WebContents({}))");
  // The second source is one byte over the limit: 'data:,' has 6 characters, and 6 + 2097152 - 5 =
  // 2097153.
  struct Case {
    std::string source;
    std::string url;
  } cases[] = {
      {"'not a url'", "not a url"},
      {"'data:,' + 'x'.repeat(2 * 1024 * 1024 - 5)", ""},
  };
  for (const Case& c : cases) {
    // Emptying the list in place keeps the same array for the recorder. The user agent is set back
    // to 'before' in each round, so a rejected load that applied its option would show.
    Run("events.length = 0; page.setUserAgent('before');"
        "page._loadURL(" +
        c.source + ", { userAgent: 'after' })");
    // The single event shows that no loading or navigation was announced before the failure.
    EXPECT_EQ(RunToString("events.length"), "1") << c.source;
    EXPECT_TRUE(RunToBool("events[0].startsWith('did-fail-load -300 ERR_INVALID_URL ')")) << Events();
    EXPECT_TRUE(RunToBool("events[0].endsWith(' true')")) << Events();
    EXPECT_EQ(RunToString("page.getUserAgent()"), "before");
  }
  // Exactly 2 MiB loads.
  Run("events.length = 0; page._loadURL('data:,' + 'x'.repeat(2 * 1024 * 1024 - 6), {})");
  // Waiting for the stop matters: before it, the absence of a failure event would prove nothing.
  RunUntil("events.includes('did-stop-loading')");
  EXPECT_TRUE(RunToBool("!events.some((e) => e.startsWith('did-fail'))")) << Events();
}

TEST_F(WebPageEventsTest, ALoadFromANavigationListenerFailsWithTheGenericError) {
  const net::Url url = WriteDocument("a.html", "<p>a");
  // The inner load runs while the outer navigation is still being announced. once() drops the
  // listener before calling it, so the inner load cannot enter it again.
  Run("globalThis.page = record(new webContents.WebContents({}));"
      "page.once('did-start-navigation', () => page._loadURL('" +
      url.spec() + "', { userAgent: 'inner' }));");
  LoadPage(url);
  EXPECT_TRUE(RunToBool("events.some((e) => e === 'did-fail-load -2 ERR_FAILED " + url.spec() + " true')")) << Events();
  // The inner load fails, yet its user agent has been applied, unlike that of an invalid URL.
  EXPECT_EQ(RunToString("page.getUserAgent()"), "inner");
}

TEST_F(WebPageEventsTest, HistoryMovesOnlyWithinItsEntries) {
  Run("globalThis.page = new webContents.WebContents({})");
  // Three loads leave entries 0, 1 and 2 with 2 active, so going back once gives index 1 of 3 with
  // a way forward.
  for (const char* name : {"1.html", "2.html", "3.html"}) {
    LoadPage(WriteDocument(name, "<p>x"));
  }
  Run("globalThis.stopped = false; page.once('did-stop-loading', () => { stopped = true; }); page._goBack()");
  RunUntil("stopped");
  EXPECT_EQ(RunToString("[page._getActiveIndex(), page._historyLength(), page._canGoForward()].join()"), "1,3,true");
  // Both indexes lie just outside 0 to 2. isLoading staying false shows that neither call started
  // a navigation.
  Run("page._goToIndex(-1); page._goToIndex(3)");
  EXPECT_EQ(RunToString("[page.canGoToIndex(-1), page.canGoToIndex(3), page.isLoading()].join()"), "false,false,false");
  EXPECT_EQ(RunToString("page._getNavigationEntryAtIndex(3)"), "null");
  EXPECT_TRUE(RunToBool("page._getNavigationEntryAtIndex(0).url.endsWith('/1.html')"));
}

TEST_F(WebPageEventsTest, AListenerThatDestroysThePageEndsTheSequence) {
  const net::Url url = WriteDocument("a.html", "<p>a");
  for (const char* event : {"did-start-loading", "did-start-navigation", "did-frame-navigate", "did-navigate",
                            "page-title-updated", "dom-ready", "did-frame-finish-load", "did-finish-load"}) {
    // Each round makes a new page and destroys it from inside one event of its load, so the code
    // that emitted the event returns to a page already being torn down.
    Run("events.length = 0; globalThis.page = record(new webContents.WebContents({ type: 'webview' }));"
        "page.once('" +
        std::string(event) +
        "', () => page.destroy());"
        "page._loadURL('" +
        url.spec() + "', {})");
    RunUntil("page.isPageDestroyed()");
    // Lets leftover tasks run, so an event sent after the teardown would land behind 'destroyed'
    // and fail the check on the last element.
    base::RunLoop().RunUntilIdle();
    EXPECT_EQ(RunToString("events[events.length - 1]"), "destroyed") << event << "\n" << Events();
    EXPECT_EQ(RunToString("events.filter((e) => e === 'destroyed').length"), "1") << event;
  }
}

}  // namespace
}  // namespace api
