// What the engine asks of a page and the page passes on to the windows that show it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/browser/media_stream_record.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/browser/web_contents_delegate.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_observer.h"
#include "tests/src/browser/page/api/page_test_fixture.h"

namespace api {
namespace {

using WebPageRequestsTest = PageTest;

// Calls a page's engine delegate directly, in the engine's place, and checks what comes through to
// windows and scripts. RecordingWindow is a window's side of this: added to the page as an
// observer, it writes each call as text into heard, in order. The media stream test uses the same
// delegate but follows an object stored on the engine page.
class RecordingWindow : public WebPageObserver {
 public:
  void OnSetContentBounds(const gfx::Rect& bounds) override { heard.push_back("bounds " + bounds.ToString()); }
  void OnActivateContents() override { heard.push_back("activate"); }
  std::vector<std::string> heard;
};

TEST_F(WebPageRequestsTest, BoundsReachTheWindowsUnlessPreventedAndActivationAlways) {
  // The keep flag lets one listener allow the first bounds and prevent the second.
  Run("globalThis.page = record(new webContents.WebContents({}));"
      "globalThis.keep = false; page.on('content-bounds-updated', (e) => { if (keep) e.preventDefault(); });");
  WebPage* page = WebPage::FromId(std::stoi(RunToString("page.id")));
  ASSERT_TRUE(page);
  RecordingWindow window;
  page->AddObserver(&window);
  content::WebContentsDelegate* delegate = page->web_contents()->GetDelegate();
  delegate->SetContentsBounds(page->web_contents(), gfx::Rect(1, 2, 30, 40));
  Run("keep = true");
  // Scripts still get the event for these bounds, but preventDefault keeps them from the window,
  // so heard goes straight from the first bounds to the activation.
  delegate->SetContentsBounds(page->web_contents(), gfx::Rect(5, 6, 70, 80));
  delegate->ActivateContents(page->web_contents());
  // The window is a local object that the page knows by pointer, so it is removed before it goes
  // out of scope.
  page->RemoveObserver(&window);
  EXPECT_EQ(window.heard, (std::vector<std::string>{"bounds 1,2 30x40", "activate"}));
  EXPECT_EQ(RunToString("events.join('|')"),
            "content-bounds-updated {\"x\":1,\"y\":2,\"width\":30,\"height\":40}|"
            "content-bounds-updated {\"x\":5,\"y\":6,\"width\":70,\"height\":80}");
}

// The engine asks at every grant; the page answers with one record, stored on its engine page and gone with it.
TEST_F(WebPageRequestsTest, TheMediaStreamRecordIsMadeOnceAndGoesWithTheEnginePage) {
  Run("globalThis.page = record(new webContents.WebContents({}));");
  WebPage* page = WebPage::FromId(std::stoi(RunToString("page.id")));
  ASSERT_TRUE(page);
  content::WebContents* contents = page->web_contents();
  // No record exists until the delegate is first asked for one.
  EXPECT_FALSE(content::MediaStreamRecord::FromWebContents(contents));
  content::MediaStreamRecord* first = contents->GetDelegate()->GetMediaStreamRecord(contents);
  ASSERT_TRUE(first);
  EXPECT_EQ(contents->GetDelegate()->GetMediaStreamRecord(contents), first);
  EXPECT_EQ(content::MediaStreamRecord::FromWebContents(contents), first);
  // After the teardown the raw pointer must not be used; the weak pointer turns null when the
  // record is deleted, which makes its end testable.
  base::WeakPtr<content::MediaStreamRecord> record = first->GetWeakPtr();
  Run("page.destroy()");
  RunUntil("page.isPageDestroyed()");
  EXPECT_FALSE(record);
}

}  // namespace
}  // namespace api
