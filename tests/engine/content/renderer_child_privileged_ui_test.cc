// Pages of a privileged user-interface scheme get renderers of their own: a page that moves to one, or away
// from one, moves to a new renderer.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "tests/engine/content/renderer_child_test.h"
#include "tests/support/page_test_harness.h"

namespace content {
namespace {

// Serves "panel" pages like "test" ones; "panel" is privileged while it is listed as a user-interface scheme.
class PrivilegedUiBrowserClient : public TestSchemeBrowserClient {
 public:
  // Panel pages come from the same loaders as the test pages, so the scheme is the only thing that
  // sets them apart; other schemes are left to the base class.
  ipc::PendingRemote<net::UrlLoaderFactory> CreateNonNetworkNavigationLoaderFactory(const std::string& scheme,
                                                                                    int frame_tree_node_id) override {
    if (scheme == "panel") return loaders.MakeRemote();
    return TestSchemeBrowserClient::CreateNonNetworkNavigationLoaderFactory(scheme, frame_tree_node_id);
  }
  void ListStandardAndUiSchemes(std::vector<std::string>* schemes) override {
    if (list_panel) schemes->push_back("panel");
  }
  // The name alone is not enough: the caller must also say that user-interface schemes are
  // allowed.
  bool IsPrivilegedUiScheme(const std::string& scheme, bool ui_scheme_allowed) override {
    return scheme == "panel" && ui_scheme_allowed;
  }
  // Read at each call, so a test can change it between pages while the client stays the same.
  bool list_panel = true;
};

using RendererChildPrivilegedUiTest = RendererChildTest<PrivilegedUiBrowserClient>;

TEST_F(RendererChildPrivilegedUiTest, APrivilegedUiPageNeverSharesItsRenderer) {
  browser_client_.loaders.Serve("test://site/a.html", "text/html", "<p>a");
  browser_client_.loaders.Serve("panel://ui/p.html", "text/html", "<p>panel");
  browser_client_.loaders.Serve("test://site/b.html", "text/html", "<p>b");
  // The same three loads run twice. The unlisted round is the control: it shows that the listing,
  // and not just a change of scheme, moves the page.
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed ? "panel listed" : "panel not listed");
    browser_client_.list_panel = listed;
    std::unique_ptr<testing_support::PageLog> log;
    std::unique_ptr<WebContents> page = LoadedPage(&context_, net::Url("test://site/a.html"), &log);
    // Ends up with three entries in load order: the first test page, the panel page and the second
    // test page.
    std::vector<base::ProcessId> pids = {page->GetPrimaryMainFrameProcess()->GetPid()};
    for (const char* url : {"panel://ui/p.html", "test://site/b.html"}) {
      page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(net::Url(url)));
      log->RunUntil("DidStopLoading");
      log->Clear();
      pids.push_back(page->GetPrimaryMainFrameProcess()->GetPid());
    }
    // The first and last entries are not compared, so the test leaves open whether an ordinary
    // renderer is used again.
    if (listed) {
      EXPECT_NE(pids[0], pids[1]) << "into the privileged page's own renderer";
      EXPECT_NE(pids[1], pids[2]) << "and out of it";
    } else {
      // Without the listing, panel is a scheme like any other and all three pages stay in one
      // process.
      EXPECT_EQ(pids[0], pids[1]);
      EXPECT_EQ(pids[1], pids[2]);
    }
    EXPECT_EQ(Eval(page->GetPrimaryMainFrame(), u"document.URL"), "\"test://site/b.html\"");
  }
}

}  // namespace
}  // namespace content
