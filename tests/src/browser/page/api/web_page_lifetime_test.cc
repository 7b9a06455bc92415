// A page's making, finding and going.

#include <gtest/gtest.h>

#include "engine/base/process/command_line.h"
#include "engine/content/browser/child_process_launcher.h"
#include "src/browser/page/api/web_page.h"
#include "tests/src/browser/page/api/page_test_fixture.h"

namespace api {
namespace {

using WebPageLifetimeTest = PageTest;

// Makes pages from script with various options and follows them until they are gone, checking
// their types, sessions, lookups and the receiver checks of their methods. destroy() only begins
// the teardown: the page counts as destroyed after a later task, so tests wait for
// isPageDestroyed() before they look at what remains. The last two tests leave script and ask the
// browser client what a page contributes to its renderer's command line and to the engine's
// settings. Both change process-wide state and reset it at the end.
TEST_F(WebPageLifetimeTest, TheModuleExportsTheClassAndFourLookupsInOrder) {
  EXPECT_EQ(RunToString("Object.keys(webContents).join()"),
            "WebContents,fromId,fromFrame,fromDevToolsTargetId,getAllWebContents");
  // A descriptor has 'value' only for a data property, so an export defined through a getter would
  // fail here.
  EXPECT_TRUE(
      RunToBool("Object.values(Object.getOwnPropertyDescriptors(webContents))"
                ".every((d) => 'value' in d && d.writable !== undefined)"));
  EXPECT_EQ(RunToString("webContents.WebContents.name"), "WebContents");
}

TEST_F(WebPageLifetimeTest, ANewPageIsAWindowFoundByIdUntilItGoes) {
  // The id is copied out while the page lives, because the lookup after the teardown needs it.
  Run("globalThis.page = record(new webContents.WebContents({})); globalThis.id = page.id;");
  EXPECT_EQ(RunToString("page.getType()"), "window");
  EXPECT_TRUE(RunToBool("page instanceof require('events').EventEmitter"));
  EXPECT_TRUE(RunToBool("webContents.fromId(page.id) === page"));
  EXPECT_TRUE(RunToBool("webContents.getAllWebContents().length === 1"));
  EXPECT_FALSE(RunToBool("page.isPageDestroyed()"));
  Run("page.destroy()");
  // Gone after a task of its own.
  EXPECT_FALSE(RunToBool("page.isPageDestroyed()"));
  RunUntil("page.isPageDestroyed()");
  EXPECT_EQ(RunToString("events.join('|')"), "will-destroy|destroyed");
  EXPECT_TRUE(RunToBool("webContents.fromId(id) === undefined"));
  // Without a throw the function returns undefined, which does not match the message, so a call
  // that quietly succeeds fails the test too.
  EXPECT_EQ(RunToString("(() => { try { page.getURL(); } catch (e) { return e.message; } })()"),
            "Object has been destroyed");
  EXPECT_TRUE(RunToBool("webContents.getAllWebContents().length === 0"));
}

TEST_F(WebPageLifetimeTest, TypesComeFromTheOptions) {
  // Type names match by exact case, and 'BrowserView' and 'remote' fall back to window. offscreen:
  // true wins over a given type, while offscreen: false leaves the type alone.
  struct Case {
    const char* options;
    const char* type;
  } cases[] = {
      {"{}", "window"},
      {"{ type: 'browserView' }", "browserView"},
      {"{ type: 'backgroundPage' }", "backgroundPage"},
      {"{ type: 'BrowserView' }", "window"},
      {"{ type: 'remote' }", "window"},
      {"{ offscreen: true, type: 'window' }", "offscreen"},
      {"{ offscreen: false, type: 'browserView' }", "browserView"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunToString(std::string("new webContents.WebContents(") + c.options + ").getType()"), c.type)
        << c.options;
  }
  EXPECT_TRUE(RunToBool("new webContents.WebContents({ offscreen: true }).isOffscreen()"));
}

TEST_F(WebPageLifetimeTest, PagesOfOneSessionShareIt) {
  // b takes the session object of a. The empty object given to c is not a session, so its
  // partition decides and leads to the same session as a. d names neither and gets a different
  // one.
  Run("globalThis.a = new webContents.WebContents({ partition: 'persist:x' });"
      "globalThis.b = new webContents.WebContents({ session: a.session });"
      "globalThis.c = new webContents.WebContents({ session: {}, partition: 'persist:x' });"
      "globalThis.d = new webContents.WebContents({});");
  EXPECT_TRUE(RunToBool("a.session === b.session && a.session === c.session && a.session !== d.session"));
}

TEST_F(WebPageLifetimeTest, ListenersOfTheTeardownCannotStartItAgain) {
  // destroy() is called again from inside both teardown events. During will-destroy the extra
  // calls do nothing; during destroyed the object already counts as gone, so the call throws.
  Run(R"(
    globalThis.page = record(new webContents.WebContents({}));
    page.on('will-destroy', () => { page.destroy(); page.destroy(); });
    page.on('destroyed', () => {
      try { page.destroy(); } catch (e) { events.push('threw ' + e.message); }
    });
    page.destroy();
  )");
  RunUntil("page.isPageDestroyed()");
  // Runs what is left in the loop, so a second teardown queued by the extra calls would show up in
  // the events.
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(RunToString("events.join('|')"), "will-destroy|destroyed|threw Object has been destroyed");
}

TEST_F(WebPageLifetimeTest, ForeignReceiversThrowBeforeAnyArgumentIsRead) {
  Run("globalThis.page = new webContents.WebContents({})");
  // An object of another class (the binding layer's receiver error is an Error); a plain object reads as a
  // destroyed page.
  EXPECT_EQ(RunToString("(() => { try { page.equal.call(page.session, { get x() { throw 1; } }); } catch (e) {"
                        " return e.constructor.name + ': ' + e.message; } })()"),
            "Error: Illegal invocation");
  // The accessor is taken from the prototype, so the receiver check is tested for a property as
  // well as for a method.
  EXPECT_EQ(RunToString("(() => { try { Object.getOwnPropertyDescriptor(Object.getPrototypeOf(page), 'id')"
                        ".get.call(page.session); } catch (e) { return e.message; } })()"),
            "Illegal invocation");
  // Properties have no setters.
  Run("page.id = 42");
  EXPECT_FALSE(RunToBool("page.id === 42"));
}

}  // namespace
}  // namespace api

namespace api {
namespace {

TEST_F(WebPageLifetimeTest, ARenderersCommandLineCarriesItsPagesSwitches) {
  const char* const argv[] = {"kestrane"};
  // The command line is shared by the whole process. It is reduced to the program name here, so
  // the switches checked below do not come from the test's own arguments.
  base::CommandLine::Reset();
  ASSERT_TRUE(base::CommandLine::Init(1, argv));
  const net::Url url = WriteDocument("a.html", "<p>a");
  // nodeIntegration alone turns the sandbox off, without a sandbox option. The worker switch
  // appears only in the row that asks for it.
  struct Case {
    const char* options;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"{}", {"enable-sandbox"}, {"no-sandbox", "node-integration-in-worker"}},
      {"{ nodeIntegration: true }", {"no-sandbox", "no-zygote"}, {"enable-sandbox"}},
      {"{ nodeIntegrationInWorker: true, sandbox: false }", {"no-sandbox", "node-integration-in-worker"}, {}},
  };
  for (const Case& c : cases) {
    Run(std::string("globalThis.page = new webContents.WebContents(") + c.options + ")");
    // The page has to load first, because the switches are looked up by the id of its renderer
    // process.
    LoadPage(url);
    const int process_id = static_cast<int>(RunToNumber("page.getProcessId()"));
    base::CommandLine command_line = content::ChildProcessLauncher::MakeChildCommandLine("renderer");
    browser_client_.AddChildProcessSwitches(&command_line, process_id);
    for (const std::string& name : c.present) EXPECT_TRUE(command_line.HasSwitch(name)) << c.options << " " << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(command_line.HasSwitch(name)) << c.options << " " << name;
    // Each round's page is gone before the next is made, so its options cannot be found for a
    // later process.
    Run("page.destroy()");
    RunUntil("page.isPageDestroyed()");
  }
  base::CommandLine::Reset();
}

}  // namespace
}  // namespace api

#include "engine/content/common/web_preferences.h"
#include "engine/ui/native_theme/native_theme_test_controls.h"

namespace api {
namespace {

TEST_F(WebPageLifetimeTest, EngineSettingsTakeTheFixedValuesTheThemeAndThenThePagesOwn) {
  // Each option has a visible effect below: webSecurity: false also allows insecure content,
  // nodeIntegration puts the script runtime in the page, and navigateOnDragDrop lets the page
  // accept load drops.
  Run("globalThis.page = new webContents.WebContents({ javascript: false, webSecurity: false,"
      " navigateOnDragDrop: true, nodeIntegration: true })");
  content::WebContents* engine_page = WebPage::FromId(static_cast<int32_t>(RunToNumber("page.id")))->web_contents();
  struct Case {
    bool dark;
    bool forced;
    // The expected scheme value goes with the theme: 1 when it is not dark, 0 when it is.
    int32_t scheme;
  } cases[] = {{false, false, 1}, {true, true, 0}};
  for (const Case& c : cases) {
    ui::NativeThemeTestControls::ChangeSystemTheme({.dark_colors = c.dark, .forced_colors = c.forced});
    // A fresh record in each round, so a value left from the previous theme cannot pass for a new
    // one.
    content::WebPreferences prefs;
    browser::BrowserClient::OverridePagePreferences(engine_page, &prefs);
    EXPECT_EQ(prefs.preferred_color_scheme, c.scheme);
    EXPECT_EQ(prefs.in_forced_colors, c.forced);
    // Fixed for every page.
    EXPECT_TRUE(prefs.custom_scheme_file_access_blocked);
    EXPECT_FALSE(prefs.shrinks_standalone_images_to_fit);
    EXPECT_EQ(prefs.default_maximum_page_scale_factor, 1.0f);
    // The page's own, over everything.
    EXPECT_FALSE(prefs.javascript_enabled);
    EXPECT_FALSE(prefs.web_security_enabled);
    EXPECT_TRUE(prefs.allow_running_insecure_content);
    EXPECT_TRUE(prefs.script_runtime_in_page);
    // This setting lives in the engine page's renderer preferences, not in the record passed to
    // the override.
    EXPECT_TRUE(engine_page->GetMutableRendererPrefs()->can_accept_load_drops);
  }
  // The theme is shared by the process, so leaving it dark and forced would affect later tests.
  ui::NativeThemeTestControls::Reset();
}

}  // namespace
}  // namespace api
