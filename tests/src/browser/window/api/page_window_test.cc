// Browser windows and web-contents views with their pages, over stand-in renderers: what the window hands the
// page's preferences, what it passes on to the engine page, the page's title as the window's, colours and
// draggable regions.

#include "src/browser/window/api/page_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/test/test_mock_time_task_runner.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/render_view_host.h"
#include "engine/content/browser/render_widget_host.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/page_preferences.h"
#include "src/browser/window/api/page_view.h"
#include "src/browser/window/api/top_level_window.h"
#include "src/browser/window/api/view.h"
#include "tests/src/browser/page/api/page_test_fixture.h"

namespace api {
namespace {

class PageWindowTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure()) return;
    root_->CreateScreen();
    root_->application()->DidFinishLaunching(base::Value::Dict());
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeViewModule(exports, v8::Undefined(isolate()), context(), nullptr);
    InitializeBaseWindowModule(exports, v8::Undefined(isolate()), context(), nullptr);
    InitializePageViewModule(exports, v8::Undefined(isolate()), context(), nullptr);
    InitializeBrowserWindowModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("kestrane", exports);
    Run("Object.assign(globalThis, kestrane);");
  }

  template <typename T>
  T* Native(const std::string& expression) {
    T* native = nullptr;
    EXPECT_TRUE(binding::ConvertFromScript(isolate(), Run(expression).ToLocalChecked(), &native)) << expression;
    return native;
  }

  content::WebContents* EnginePage(const std::string& page_expression) {
    WebPage* page = Native<WebPage>(page_expression);
    return page ? page->web_contents() : nullptr;
  }

  // A window of `options` whose page has loaded a document in a stand-in renderer, as `win`.
  void OpenLoadedWindow(const std::string& options) {
    const net::Url url = WriteDocument("page.html", "<p>page");
    Run("globalThis.win = new BrowserWindow(" + options +
        "); globalThis.loaded = false;"
        "win.webContents.once('did-stop-loading', () => { loaded = true; });"
        "win.webContents._loadURL('" +
        url.spec() + "', {});");
    RunUntil("loaded");
  }
};

// The window's options reach its page's preferences: its own preferences object, changed in place.
TEST_F(PageWindowTest, TheWindowHandsItsOptionsToThePagesPreferences) {
  struct Case {
    const char* options;
    bool show;
    std::optional<std::string> hidden_color;
    // The colour the page's preferences took.
    std::optional<uint32_t> page_color;
  };
  const Case cases[] = {
      {"{show: false}", true, std::nullopt, std::nullopt},
      {"{show: false, webPreferences: prefs}", true, std::nullopt, std::nullopt},
      {"{show: false, webPreferences: Object.assign(prefs, {show: false})}", false, std::nullopt, std::nullopt},
      {"{show: false, paintWhenInitiallyHidden: false, webPreferences: prefs}", false, std::nullopt, std::nullopt},
      {"{paintWhenInitiallyHidden: false, webPreferences: prefs}", true, std::nullopt, std::nullopt},
      {"{show: false, transparent: true, webPreferences: prefs}", true, "#00000000", 0x00000000u},
      {"{show: false, backgroundMaterial: 'mica', webPreferences: prefs}", true, "#00000000", 0x00000000u},
      {"{show: false, backgroundMaterial: 'none', webPreferences: prefs}", true, std::nullopt, std::nullopt},
      {"{show: false, transparent: true, backgroundColor: '#123', webPreferences: prefs}", true, "#123", 0xFF112233u},
      {"{show: false, backgroundColor: 'nonsense', webPreferences: prefs}", true, "nonsense", 0xFFFFFFFFu},
      // The preferences' own colour wins over the window's.
      {"{show: false, backgroundColor: '#123', webPreferences: Object.assign(prefs, {backgroundColor: '#0f0'})}", true,
       "#123", 0xFF00FF00u},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.options);
    Run(std::string("globalThis.prefs = {}; globalThis.win = new BrowserWindow(") + test_case.options + ");");
    PageWindow* window = Native<PageWindow>("win");
    ASSERT_TRUE(window && window->page());
    EXPECT_EQ(window->page()->web_contents()->IsHidden(), !test_case.show);
    EXPECT_EQ(browser::PagePreferences::FromWebContents(window->page()->web_contents())->background_color(),
              test_case.page_color);
    if (std::string(test_case.options).find("prefs") != std::string::npos) {
      EXPECT_EQ(RunToString("String(prefs.show)"), test_case.show ? "true" : "false");
      binding::Dictionary prefs(isolate(), Run("prefs").ToLocalChecked().As<v8::Object>());
      std::string color;
      const bool has_color = prefs.GetHidden("backgroundColor", &color);
      EXPECT_EQ(has_color ? std::optional<std::string>(color) : std::nullopt, test_case.hidden_color);
      EXPECT_EQ(
          RunToString("String(prefs.backgroundColor)"),
          std::string(test_case.options).find("{backgroundColor: '#0f0'}") != std::string::npos ? "#0f0" : "undefined")
          << "the window's colour is hidden";
    }
    Run("win.destroy()");
  }
}

// Visibility, focus and the window-controls area reach the engine page; hiding the window occludes the page.
TEST_F(PageWindowTest, TheWindowsStatesReachThePage) {
  OpenLoadedWindow("{show: false}");
  PageWindow* window = Native<PageWindow>("win");
  content::WebContents* page = window->page()->web_contents();
  browser::PlatformWindow* native = window->GetPlatformWindow();
  using Visibility = content::WebContents::Visibility;

  Run("win.show()");
  EXPECT_EQ(page->GetVisibility(), Visibility::kVisible);
  Run("win.hide()");
  EXPECT_EQ(page->GetVisibility(), Visibility::kOccluded);
  Run("win.show()");
  EXPECT_EQ(page->GetVisibility(), Visibility::kVisible);

  content::RenderWidgetHostView* widget_view = page->GetRenderWidgetHostView();
  ASSERT_TRUE(widget_view);
  native->NotifyFocus();
  EXPECT_TRUE(widget_view->HasFocus()) << "a focused window focuses its page";
  // Losing the window's focus and getting it back gives the page the focus again.
  native->NotifyBlur();
  Run("win.blurWebView()");
  EXPECT_FALSE(RunToBool("win.isWebViewFocused()"));
  native->NotifyFocus();
  EXPECT_TRUE(RunToBool("win.isWebViewFocused()"));

  native->SetControlsOverlayRect(gfx::Rect(10, 0, 120, 30));
  native->NotifyControlsOverlayLayout();
  EXPECT_EQ(page->GetWindowControlsOverlayRect(), gfx::Rect(10, 0, 120, 30));
}

// The page's title becomes the window's unless a listener of the window's event prevents it; a listener that
// closes the window leaves nothing to set.
TEST_F(PageWindowTest, ThePagesTitleIsTheWindowsUnlessPrevented) {
  OpenLoadedWindow("{show: false}");
  content::WebContents* page = EnginePage("win.webContents");
  const int routing_id = page->GetPrimaryMainFrame()->GetRoutingID();
  content::RendererHost* renderer = renderers_.last().host();
  Run("globalThis.order = [];"
      "win.on('page-title-updated', (e, title) => order.push('window ' + title));"
      "win.webContents.on('page-title-updated', (e, title) => order.push('page ' + title));");

  renderer->TitleChanged(routing_id, u"First");
  RunUntil("order.length === 2");
  EXPECT_EQ(RunToString("order.join()"), "window First,page First");
  EXPECT_EQ(RunToString("win.getTitle()"), "First");

  Run("win.once('page-title-updated', (e) => e.preventDefault())");
  renderer->TitleChanged(routing_id, u"Second");
  RunUntil("order.length === 4");
  EXPECT_EQ(RunToString("win.getTitle()"), "First");

  Run("win.once('page-title-updated', () => win.destroy())");
  renderer->TitleChanged(routing_id, u"Third");
  RunUntil("win.isDestroyed()");
}

// Colours reach the page's engine page and preferences: a colour that is not opaque leaves the widget
// transparent; a view's member without a colour gives the page its type's default back.
TEST_F(PageWindowTest, BackgroundColoursReachThePage) {
  OpenLoadedWindow("{show: false}");
  content::WebContents* page = EnginePage("win.webContents");
  content::RenderWidgetHostView* widget_view = page->GetRenderWidgetHostView();
  ASSERT_TRUE(widget_view);

  Run("win.setBackgroundColor('#80ff0000')");
  EXPECT_EQ(page->GetPageBaseBackgroundColor(), 0x80ff0000u);
  EXPECT_EQ(widget_view->GetBackgroundColor(), 0u);
  EXPECT_EQ(widget_view->GetContentBackgroundColor(), 0x80ff0000u);
  EXPECT_EQ(browser::PagePreferences::FromWebContents(page)->background_color(), 0x80ff0000u);

  Run("globalThis.view = new WebContentsView(); view.setBackgroundColor('#0000ff')");
  content::WebContents* view_page = EnginePage("view.webContents");
  EXPECT_EQ(view_page->GetPageBaseBackgroundColor(), 0xff0000ffu);
  EXPECT_EQ(browser::PagePreferences::FromWebContents(view_page)->background_color(), 0xff0000ffu);
  Run("view.setBackgroundColor()");
  EXPECT_EQ(view_page->GetPageBaseBackgroundColor(), 0xffffffffu) << "a window page's default";
  EXPECT_EQ(browser::PagePreferences::FromWebContents(view_page)->background_color(), std::nullopt);

  Run("globalThis.browserView = new WebContentsView({webPreferences: {type: 'browserView'}})");
  Run("browserView.setBackgroundColor()");
  EXPECT_EQ(EnginePage("browserView.webContents")->GetPageBaseBackgroundColor(), 0x00000000u);
}

// Inside the window, a point of the page's draggable region is the window's caption; outside it, without a
// region and once the page has gone, it is nothing.
TEST_F(PageWindowTest, APointInThePagesDraggableRegionIsTheCaption) {
  Run("globalThis.host = new BaseWindow({show: false}); globalThis.view = new WebContentsView();"
      "view.setBounds({x: 100, y: 50, width: 200, height: 100}); host.contentView.addChildView(view);");
  PageView* view = Native<PageView>("view");
  TopLevelWindow* host = Native<TopLevelWindow>("host");
  browser::PlatformWindow* native = host->GetPlatformWindow();
  WebPage* page = view->page();
  EXPECT_EQ(page->owner_window(), native) << "a view in a window makes it the page's owner";
  EXPECT_EQ(view->NonClientHitTest(gfx::Point(110, 60)), 0) << "no region yet";

  auto region = std::make_unique<gfx::Region>();
  region->Union(gfx::Rect(0, 0, 50, 20));
  page->SetDraggableRegion(std::move(region));
  struct Case {
    gfx::Point window_point;
    int code;
  };
  const Case cases[] = {{{100, 50}, 2}, {{149, 69}, 2}, {{150, 60}, 0}, {{99, 55}, 0}, {{120, 70}, 0}};
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.window_point.ToString());
    EXPECT_EQ(view->NonClientHitTest(test_case.window_point), test_case.code);
  }
  EXPECT_EQ(native->NonClientHitTest(gfx::Point(110, 55)), 2) << "the window asks the view";

  Run("globalThis.gone = false; view.webContents.once('destroyed', () => { gone = true; }); "
      "view.webContents.destroy()");
  RunUntil("gone");
  EXPECT_EQ(view->NonClientHitTest(gfx::Point(110, 55)), 0);
}

// The close button leaves the close to the page: a page that goes closes the window's child, then the window,
// and no unresponsive report follows; a page that keeps itself open cancels the report; only a page whose
// before-unload answer does not come makes the window report it unresponsive, once, 5 s after the click.
TEST_F(PageWindowTest, TheCloseButtonReportsOnlyAPageThatHoldsTheCloseUp) {
  struct Case {
    const char* name;
    bool before_unload_listener;
    // The listener's answer; none: it never comes.
    std::optional<bool> answer;
    const char* seen_before_the_delay;
    const char* seen_after_it;
  };
  const Case cases[] = {
      {"no listener", false, true, "child closed,window closed", "child closed,window closed"},
      {"a listener that lets go", true, true, "child closed,window closed", "child closed,window closed"},
      {"a listener that keeps the page", true, false, "", ""},
      {"a listener that never answers", true, std::nullopt, "", "unresponsive"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    OpenLoadedWindow("{show: false}");
    Run("globalThis.child = new BaseWindow({show: false, parent: win}); globalThis.seen = [];"
        "win.on('unresponsive', () => seen.push('unresponsive'));"
        "win.on('closed', () => seen.push('window closed')); child.on('closed', () => seen.push('child closed'));");
    content::WebContents* page = EnginePage("win.webContents");
    testing_support::StandInRenderer& renderer = renderers_.last();
    std::vector<base::OnceCallback<void(bool)>> held_answers;
    renderer.before_unload = base::BindRepeating(
        [](std::optional<bool> answer, std::vector<base::OnceCallback<void(bool)>>* held,
           base::OnceCallback<void(bool)> reply) {
          if (answer) return std::move(reply).Run(*answer);
          held->push_back(std::move(reply));
        },
        test_case.answer, &held_answers);
    if (test_case.before_unload_listener) {
      renderer.host()->BeforeUnloadListenersChanged(page->GetPrimaryMainFrame()->GetRoutingID(), true);
      for (int turn = 0; turn < 1000 && !page->NeedToFireBeforeUnloadOrUnloadEvents(); ++turn) {
        base::RunLoop().RunUntilIdle();
      }
      ASSERT_TRUE(page->NeedToFireBeforeUnloadOrUnloadEvents());
    }
    browser::PlatformWindow* native = Native<PageWindow>("win")->GetPlatformWindow();
    {
      // What the close posts for the current thread runs on a mock clock; the pages' own tasks as before.
      auto clock = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
      base::SingleThreadTaskRunner::CurrentDefaultHandle clock_handle(clock);
      auto run_both = [&] {
        for (int turn = 0; turn < 50; ++turn) {
          clock->RunUntilIdle();
          base::RunLoop().RunUntilIdle();
          RunPendingTasks();
        }
      };
      native->NotifyCloseButtonClicked();
      run_both();
      clock->FastForwardBy(base::TimeDelta::FromMilliseconds(4999));
      run_both();
      EXPECT_EQ(RunToString("seen.join()"), test_case.seen_before_the_delay);
      clock->FastForwardBy(base::TimeDelta::FromMilliseconds(1));
      run_both();
      EXPECT_EQ(RunToString("seen.join()"), test_case.seen_after_it);
      Run("if (!win.isDestroyed()) win.destroy(); if (!child.isDestroyed()) child.destroy();");
      clock->FastForwardUntilNoTasksRemain();
      run_both();
    }
    renderer.before_unload.Reset();
  }
}

}  // namespace
}  // namespace api
