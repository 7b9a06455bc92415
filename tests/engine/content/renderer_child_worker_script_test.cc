// Where a dedicated worker's script comes from: the main process loads it through the browser client's worker
// factories, never through a document's sub-resource factories, and files only for a document that is a file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/base/strings/utf_string_conversions.h"
#include "engine/content/browser/web_contents.h"
#include "tests/engine/content/renderer_child_test.h"
#include "tests/support/page_test_harness.h"

namespace content {
namespace {

using ::testing::ElementsAre;

// Each script throws its name, so what a worker ran reads from its error event without a message codec.
std::u16string WorkerOutcomeScript(const std::string& url) {
  return base::UTF8ToUTF16("new Promise((resolve) => { new Worker('" + url +
                           "').onerror = (event) => resolve(event.message); })");
}

std::string DidNotLoad(const std::string& url) { return "\"The worker script " + url + " did not load\""; }

TEST_F(RendererChildSchemeTest, AWorkerScriptComesThroughTheWorkerFactoriesOnly) {
  const net::Url file_script = WriteDocument("file_worker.js", "throw new Error('the file ran')");
  browser_client_.loaders.Serve("test://site/page.html", "text/html", "<p>page");
  browser_client_.loaders.Serve("test://site/sub.js", "text/javascript", "throw new Error('a sub-resource ran')");
  browser_client_.worker_loaders.Serve("test://site/worker.js", "text/javascript", "throw new Error('worker ran')");
  const net::Url file_page = WriteDocument("page.html", "<p>file page");

  struct Case {
    net::Url page;
    std::string worker;
    std::string outcome;
    // A factory served the scheme (and passed the wrap hook).
    bool served;
  };
  const Case cases[] = {
      {net::Url("test://site/page.html"), "worker.js", "\"Error: worker ran\"", true},
      // The sub-resource table has it, the worker table does not.
      {net::Url("test://site/page.html"), "sub.js", DidNotLoad("test://site/sub.js"), true},
      // No file access for a document that is not a file.
      {net::Url("test://site/page.html"), file_script.spec(), DidNotLoad(file_script.spec()), false},
      {net::Url("test://site/page.html"), "data:text/javascript,throw new Error(\"data\")", "\"Error: data\"", false},
      {net::Url("test://site/page.html"), "nothing-serves-this://x/w.js", DidNotLoad("nothing-serves-this://x/w.js"),
       false},
      {file_page, "file_worker.js", "\"Error: the file ran\"", true},
      {file_page, "test://site/worker.js", "\"Error: worker ran\"", true},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.page.spec() + " starts " + test_case.worker);
    std::unique_ptr<testing_support::PageLog> log;
    std::unique_ptr<WebContents> page = LoadedPage(&context_, test_case.page, &log);
    browser_client_.wrapped.clear();
    EXPECT_EQ(Eval(page->GetPrimaryMainFrame(), WorkerOutcomeScript(test_case.worker)), test_case.outcome);
    if (test_case.served) {
      EXPECT_THAT(browser_client_.wrapped, ElementsAre("worker"));
    } else {
      EXPECT_THAT(browser_client_.wrapped, ElementsAre());
    }
  }
  EXPECT_THAT(browser_client_.worker_loaders.requests,
              ElementsAre("test://site/worker.js", "test://site/sub.js", "test://site/worker.js"));
  EXPECT_EQ(std::count(browser_client_.loaders.requests.begin(), browser_client_.loaders.requests.end(),
                       "test://site/sub.js"),
            0);
}

}  // namespace
}  // namespace content
