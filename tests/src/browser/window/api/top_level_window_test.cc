#include "src/browser/window/api/top_level_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/test/test_mock_time_task_runner.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/exit_cleanup_registry.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/dialog/api/dialog_settings_converter.h"
#include "src/browser/menu/menu_item_model.h"
#include "src/browser/window/api/platform_window_converter.h"
#include "src/browser/window/api/view.h"
#include "src/browser/window/open_window_list.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

// The base window's life on its own: kept while open, however scripts drop it; once closed, its object and
// then its native window are deleted from posted tasks, never inside the native window's notification.
class TopLevelWindowTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    process_object_ = std::make_unique<browser::BrowserProcessObject>();
    process_object_->CreateScreen();
    binding::SetEventEmitterPrototype(
        isolate(), Run("require('events').EventEmitter.prototype").ToLocalChecked().As<v8::Object>());
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeViewModule(exports, v8::Undefined(isolate()), context(), nullptr);
    InitializeBaseWindowModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("kestrane", exports);
    Run("globalThis.BaseWindow = kestrane.BaseWindow;");
  }

  void TearDown() override {
    binding::ExitCleanupRegistry::DoCleanup();
    runner_->RunUntilIdle();
    BindingTest::TearDown();
    process_object_.reset();
  }

  browser::OpenWindowList* window_list() { return process_object_->window_list(); }

  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  base::SingleThreadTaskRunner::CurrentDefaultHandle handle_{runner_};
  std::unique_ptr<browser::BrowserProcessObject> process_object_;
};

TEST_F(TopLevelWindowTest, AnOpenWindowIsKeptAndAClosedOneGoesInPostedTasks) {
  Run("(() => { new BaseWindow({ show: false }); })()");
  CollectAllGarbage();
  ASSERT_EQ(window_list()->GetWindows().size(), 1u);
  EXPECT_EQ(RunToString("BaseWindow.getAllWindows().length"), "1");
  EXPECT_NE(TopLevelWindow::FromId(isolate(), 1), nullptr);

  Run("globalThis.closedSeen = 0; const w = BaseWindow.fromId(1); w.on('closed', () => closedSeen++); w.close();");
  EXPECT_EQ(RunToString("closedSeen"), "1");
  EXPECT_TRUE(window_list()->IsEmpty());
  // The object still exists (its deletion is posted), but no lookup leads to it.
  EXPECT_EQ(TopLevelWindow::FromId(isolate(), 1), nullptr);
  EXPECT_EQ(runner_->GetPendingTaskCount(), 1u) << "the object's deletion";
  runner_->RunUntilIdle();
  EXPECT_EQ(runner_->GetPendingTaskCount(), 0u) << "the native window's deletion ran after it";
  EXPECT_EQ(RunToString("BaseWindow.getAllWindows().length"), "0");
}

TEST_F(TopLevelWindowTest, TheExitCleanupClosesWhatIsStillOpen) {
  Run("globalThis.parent = new BaseWindow({ show: false });"
      "globalThis.child = new BaseWindow({ show: false, parent });"
      "globalThis.closed = []; parent.on('closed', () => closed.push(1)); child.on('closed', () => closed.push(2));");
  ASSERT_EQ(window_list()->GetWindows().size(), 2u);
  binding::ExitCleanupRegistry::DoCleanup();
  EXPECT_TRUE(window_list()->IsEmpty());
  // Newest first.
  EXPECT_EQ(RunToString("closed.join()"), "2,1");
  EXPECT_EQ(RunToString("parent.isDestroyed() && child.isDestroyed()"), "true");
}

// A native window crosses as its window object, while that lives and is open; dialogs take their parent so.
TEST_F(TopLevelWindowTest, NativeWindowsCrossAsTheirWindowObjects) {
  Run("globalThis.win = new BaseWindow({ show: false });");
  browser::PlatformWindow* native = TopLevelWindow::FromId(isolate(), 1)->GetPlatformWindow();
  SetGlobal("crossed", binding::ConvertToScript(isolate(), native));
  EXPECT_EQ(RunToString("crossed === win"), "true");

  DialogSettings settings;
  ASSERT_TRUE(binding::ConvertFromScript(isolate(), Run("({ window: win })").ToLocalChecked(), &settings));
  EXPECT_EQ(settings.parent_window, native);
  SetGlobal("written", binding::ConvertToScript(isolate(), settings));
  EXPECT_EQ(RunToString("written.window === win"), "true");
  browser::PlatformWindow* from_other = nullptr;
  EXPECT_FALSE(binding::ConvertFromScript(isolate(), Run("({ id: 1 })").ToLocalChecked(), &from_other));

  Run("win.close();");
  SetGlobal("after", binding::ConvertToScript(isolate(), native));
  EXPECT_EQ(RunToString("after"), "null");
  EXPECT_FALSE(binding::ConvertFromScript(isolate(), Run("win").ToLocalChecked(), &from_other));
}

// Besides a menu object, null is the one menu a script can give: it takes the native window's menu away, as
// removing it does; anything else throws and leaves the menu as it was.
TEST_F(TopLevelWindowTest, OnlyNullPassesForTheMenuAndItTakesTheMenuAway) {
  Run("globalThis.win = new BaseWindow({ show: false });");
  browser::PlatformWindow* native = TopLevelWindow::FromId(isolate(), 1)->GetPlatformWindow();
  browser::MenuItemModel model(nullptr);
  struct Case {
    const char* call;
    bool throws;
  };
  const Case cases[] = {
      {"win.setMenu(undefined)", true}, {"win.setMenu()", true},      {"win.setMenu({})", true},
      {"win.setMenu(0)", true},         {"win.setMenu(null)", false}, {"win.removeMenu()", false},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.call);
    native->SetMenu(&model);
    EXPECT_EQ(RunToString(std::string("(() => { try { ") + test_case.call +
                          "; return 'none'; } catch (e) { return e.constructor.name + ': ' + e.message; } })()"),
              test_case.throws ? "TypeError: Invalid menu" : "none");
    EXPECT_EQ(native->menu_model(), test_case.throws ? &model : nullptr);
  }
  // A window object that goes lets its native window keep no menu of its script side.
  native->SetMenu(&model);
  Run("win.destroy();");
  EXPECT_EQ(native->menu_model(), nullptr);
}

}  // namespace
}  // namespace api
