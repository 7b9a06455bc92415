#pragma once

// Pages in a real renderer child: the content test child started with --type=renderer, loading documents
// written into a folder of the test's or served by a test scheme.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/test/test_browser_context.h"
#include "engine/net/file_url.h"
#include "tests/engine/content/test_scheme_browser_client.h"
#include "tests/support/child_launch_test.h"
#include "tests/support/page_test_harness.h"
#include "tests/support/test_url_loader_factory.h"

namespace content {

template <typename BrowserClient>
class RendererChildTest : public testing_support::ChildLaunchTest<BrowserClient> {
 protected:
  void SetUp() override {
    testing_support::ChildLaunchTest<BrowserClient>::SetUp();
    base::ThreadPoolInstance::Create("RendererChildPageTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(pages_dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::PathService::Override(base::FILE_CHILD_PROCESS_EXE, base::FilePath(CONTENT_TEST_CHILD_PATH)));
  }
  void TearDown() override {
    // What the pages' ends posted (factories that go when their last pipe closes) runs before the loop goes.
    base::RunLoop().RunUntilIdle();
    base::ThreadPoolInstance::Get()->Shutdown();
    base::RunLoop().RunUntilIdle();
    base::ThreadPoolInstance::Destroy();
    testing_support::ChildLaunchTest<BrowserClient>::TearDown();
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

using RendererChildPageTest = RendererChildTest<ContentBrowserClient>;
using RendererChildSchemeTest = RendererChildTest<TestSchemeBrowserClient>;
using RendererChildProcessPolicyTest = RendererChildTest<SchemePerRendererBrowserClient>;

// Loads `url` into a new page and waits for the end of the load.
inline std::unique_ptr<WebContents> LoadedPage(BrowserContext* context, const net::Url& url,
                                               std::unique_ptr<testing_support::PageLog>* log) {
  std::unique_ptr<WebContents> page = WebContents::Create(WebContents::CreateParams(context));
  *log = std::make_unique<testing_support::PageLog>(page.get());
  page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(url));
  (*log)->RunUntil("DidStopLoading");
  (*log)->Clear();
  return page;
}

}  // namespace content
