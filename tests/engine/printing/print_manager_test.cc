#include "engine/printing/browser/print_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/common/document_content_json.h"
#include "engine/content/test/test_browser_context.h"
#include "engine/net/file_url.h"
#include "engine/printing/print_settings_names.h"
#include "engine/printing/print_spool.h"
#include "tests/support/child_launch_test.h"
#include "tests/support/page_test_harness.h"

namespace printing {
namespace {

using Kind = gfx::DocumentBlock::Kind;

class PrintManagerTest : public testing_support::ChildLaunchTest<content::ContentBrowserClient> {
 protected:
  void SetUp() override {
    ChildLaunchTest::SetUp();
    base::ThreadPoolInstance::Create("PrintManagerTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(pages_dir_.CreateUniqueTempDir());
    // Jobs left by an earlier test would upset the job count checked below.
    PrintSpool::Get()->Clear();
  }
  void TearDown() override {
    // The order drains work in both directions: tasks waiting on this thread run first and may use
    // the pool, Shutdown then ends the pool's work, and the second loop runs replies the pool
    // posted back here. Only then can the pool be destroyed.
    base::RunLoop().RunUntilIdle();
    base::ThreadPoolInstance::Get()->Shutdown();
    base::RunLoop().RunUntilIdle();
    base::ThreadPoolInstance::Destroy();
    ChildLaunchTest::TearDown();
  }

  // A page whose stand-in renderer shows two paragraphs, the second on a page of its own.
  std::unique_ptr<content::WebContents> LoadedPage() {
    gfx::DocumentContent content;
    content.blocks = {{Kind::kParagraph, 0, "one", false}, {Kind::kParagraph, 0, "two", true}};
    // Has to come before the page is created, since it prepares the next renderer to start. The
    // JSON is bound into the callback, so it doesn't depend on the local content object.
    renderers_.SetUpNext(base::BindRepeating(
        [](std::string json, testing_support::StandInRenderer* renderer) { renderer->document_content_json = json; },
        content::DocumentContentToJson(content)));
    std::unique_ptr<content::WebContents> page =
        content::WebContents::Create(content::WebContents::CreateParams(&context_));
    PrintManager::CreateForWebContents(page.get());
    const base::FilePath file = pages_dir_.GetPath().Append("a.html");
    // The text is never checked; the file only gives the navigation something real to load.
    EXPECT_TRUE(base::WriteFile(file, "(played by the stand-in)"));
    // Listens from before the load starts, so the stop event can't be missed.
    testing_support::PageLog log(page.get());
    page->GetController().LoadURLWithParams(content::NavigationController::LoadURLParams(net::FilePathToFileUrl(file)));
    log.RunUntil("DidStopLoading");
    return page;
  }

  content::TestBrowserContext context_;
  testing_support::StandInRenderers renderers_;
  base::ScopedTempDir pages_dir_;
};

TEST_F(PrintManagerTest, PdfsHoldTheAskedPagesOrTheReasonTheyCannot) {
  std::unique_ptr<content::WebContents> page = LoadedPage();
  PrintManager* manager = PrintManager::FromWebContents(page.get());
  ASSERT_TRUE(manager);
  struct Case {
    const char* ranges;
    PrintResult result;
  };
  // The page has two printed pages, so "2" is the last valid choice and "3" lies beyond the count.
  for (const Case& c : {Case{"", PrintResult::kSuccess}, Case{"2", PrintResult::kSuccess},
                        Case{"3", PrintResult::kPageRangeBeyondCount}, Case{"x", PrintResult::kInvalidPageRange}}) {
    base::RunLoop run_loop;
    // Starts as a result no row expects, so a callback that stored nothing would fail the check.
    PrintResult result = PrintResult::kRenderFailed;
    scoped_refptr<base::RefCountedBytes> bytes;
    manager->PrintToPdf(PrintManager::GetFrameToPrint(page.get()), c.ranges, PrintToPdfParams(),
                        base::BindOnce(
                            [](base::RunLoop* loop, PrintResult* result, scoped_refptr<base::RefCountedBytes>* bytes,
                               PrintResult got, scoped_refptr<base::RefCountedBytes> pdf) {
                              *result = got;
                              *bytes = std::move(pdf);
                              loop->Quit();
                            },
                            &run_loop, &result, &bytes));
    // The callback holds raw pointers to this iteration's locals; they stay alive because Run
    // returns only after the callback has quit the loop.
    run_loop.Run();
    EXPECT_EQ(result, c.result) << c.ranges;
    // Bytes must be present exactly when the request succeeds; a failure carries null.
    EXPECT_EQ(bytes != nullptr, c.result == PrintResult::kSuccess) << c.ranges;
    if (bytes) EXPECT_EQ(bytes->as_string_view().substr(0, 5), "%PDF-") << c.ranges;
  }
}

TEST_F(PrintManagerTest, PrinterJobsGoToTheSpoolAndPendingOnesFailWhenThePageGoes) {
  std::unique_ptr<content::WebContents> page = LoadedPage();
  PrintManager* manager = PrintManager::FromWebContents(page.get());
  base::Value::Dict settings;
  settings.Set(kSettingDeviceName, "Office");
  settings.Set(kSettingCopies, 3);
  base::Value::List ranges;
  base::Value::Dict second;
  // Settings count pages from 1, so from 2 to 2 selects the second paragraph's page alone.
  second.Set(kSettingPageRangeFrom, 2);
  second.Set(kSettingPageRangeTo, 2);
  ranges.Append(std::move(second));
  settings.Set(kSettingPageRange, std::move(ranges));
  base::RunLoop run_loop;
  std::string outcome;
  manager->PrintNow(PrintManager::GetFrameToPrint(page.get()), std::move(settings),
                    base::BindOnce(
                        [](base::RunLoop* loop, std::string* outcome, bool success, std::string reason) {
                          *outcome = (success ? "printed" : "failed: ") + reason;
                          loop->Quit();
                        },
                        &run_loop, &outcome));
  run_loop.Run();
  // The reason is appended to the word, so this also requires it to be empty on success.
  EXPECT_EQ(outcome, "printed");
  std::vector<SpooledJob> jobs = PrintSpool::Get()->Snapshot();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].printer_name, "Office");
  EXPECT_EQ(jobs[0].copies, 3);
  // One page was selected, and the three copies don't multiply the count.
  EXPECT_EQ(jobs[0].page_count, 1);

  // Asked, then the page goes before the renderer answers: both requests are answered as failed, once.
  int answers = 0;
  manager->PrintNow(PrintManager::GetFrameToPrint(page.get()), base::Value::Dict(),
                    base::BindOnce(
                        [](int* answers, bool success, std::string reason) {
                          EXPECT_FALSE(success);
                          EXPECT_EQ(reason, PrintResultText(PrintResult::kPageGone));
                          ++*answers;
                        },
                        &answers));
  manager->PrintToPdf(PrintManager::GetFrameToPrint(page.get()), "", PrintToPdfParams(),
                      base::BindOnce(
                          [](int* answers, PrintResult result, scoped_refptr<base::RefCountedBytes> bytes) {
                            EXPECT_EQ(result, PrintResult::kPageGone);
                            ++*answers;
                          },
                          &answers));
  // No loop has run since the two requests, so both are still waiting when the page is destroyed.
  page.reset();
  // Gives answers that were posted, or a mistaken second one, the chance to run before counting.
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(answers, 2);
}

}  // namespace
}  // namespace printing
