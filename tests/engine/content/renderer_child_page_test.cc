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
#include "engine/net/file_url.h"
#include "tests/support/child_launch_test.h"
#include "tests/support/page_test_harness.h"

namespace content {
namespace {

using ::testing::ElementsAre;

class TestBrowserContext : public BrowserContext {
 public:
  ~TestBrowserContext() override { DestroyKeyedServices(); }
  bool IsOffTheRecord() const override { return true; }
  base::FilePath GetPath() const override { return base::FilePath(); }
};

class RendererChildPageTest : public testing_support::ChildLaunchTest<ContentBrowserClient> {
 protected:
  void SetUp() override {
    ChildLaunchTest::SetUp();
    base::ThreadPoolInstance::Create("RendererChildPageTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(pages_dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::PathService::Override(base::FILE_CHILD_PROCESS_EXE, base::FilePath(CONTENT_TEST_CHILD_PATH)));
  }
  void TearDown() override {
    base::ThreadPoolInstance::Get()->Shutdown();
    base::ThreadPoolInstance::Destroy();
    ChildLaunchTest::TearDown();
  }

  net::Url WriteDocument(const std::string& name, const std::string& text) {
    base::FilePath path = pages_dir_.GetPath().Append(name);
    EXPECT_TRUE(base::WriteFile(path, text));
    return net::FilePathToFileUrl(path);
  }

  // Runs a script in the frame and gives (failed, JSON of the value).
  static std::string Eval(RenderFrameHost* frame, const std::u16string& code) {
    std::string answer;
    base::RunLoop run_loop;
    frame->ExecuteJavaScript(code, 0, false, true,
                             base::BindOnce(
                                 [](std::string* answer, base::RepeatingClosure quit, bool failed, base::Value value) {
                                   *answer = failed ? "failed" : value.DebugString();
                                   quit.Run();
                                 },
                                 &answer, run_loop.QuitClosure()));
    run_loop.Run();
    return answer;
  }

  TestBrowserContext context_;
  base::ScopedTempDir pages_dir_;
};

TEST_F(RendererChildPageTest, APageWithAnIframeAndScriptsLoadsInTheChild) {
  WriteDocument("inner.html", "<p>inner");
  WriteDocument("s.js", "console.log('src ' + document.title)");
  const net::Url url = WriteDocument(
      "index.html",
      "<title>T</title><script>console.error('x')</script><iframe src=inner.html></iframe><script src=s.js></script>");
  std::unique_ptr<WebContents> page = WebContents::Create(WebContents::CreateParams(&context_));
  testing_support::PageLog log(page.get());
  page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(url));
  log.RunUntil("DidStopLoading");
  EXPECT_THAT(
      log.lines,
      ElementsAre("DidStartLoading", "DidStartNavigation main index.html", "RenderFrameCreated main",
                  "RenderFrameHostChanged old main", "ReadyToCommitNavigation main index.html",
                  "NavigationEntryCommitted", "DidFinishNavigation main index.html committed=1 error=0",
                  "Console main 3 x 1 index.html", "RenderFrameCreated child", "DidStartNavigation child inner.html",
                  "ReadyToCommitNavigation child inner.html", "Console main 1 src T 1 s.js", "TitleWasSet",
                  "DOMContentLoaded main", "DidFinishNavigation child inner.html committed=1 error=0",
                  "DOMContentLoaded child", "DidFinishLoad child", "DidFinishLoad main", "DidStopLoading"));
  EXPECT_EQ(page->GetTitle(), u"T");

  RenderFrameHost* main_frame = page->GetPrimaryMainFrame();
  RenderFrameHost* child = nullptr;
  page->ForEachRenderFrameHost(base::BindRepeating(
      [](RenderFrameHost** child, RenderFrameHost* frame) {
        if (frame->GetParent()) *child = frame;
      },
      &child));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(Eval(main_frame, u"document.URL"), "\"" + url.spec() + "\"");
  EXPECT_EQ(Eval(child, u"document.URL"), "\"" + WriteDocument("inner.html", "<p>inner").spec() + "\"");
  EXPECT_EQ(Eval(main_frame, u"frameElement === null"), "true");
  EXPECT_EQ(Eval(child, u"frameElement.tagName"), "\"IFRAME\"");
  EXPECT_EQ(Eval(main_frame, u"1+1"), "2");
  EXPECT_EQ(Eval(main_frame, u"throw new Error('no')"), "failed");
  EXPECT_EQ(Eval(main_frame, u"Promise.resolve(7)"), "7");
  EXPECT_EQ(Eval(main_frame, u"Promise.reject(new Error('no'))"), "failed");
}

}  // namespace
}  // namespace content
