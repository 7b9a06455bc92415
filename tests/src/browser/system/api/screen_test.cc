/*
 * Checks the screen module: how change bits become metric names, when screen objects may be
 * created, and how display changes reach script. The test controls alter the display service, each
 * screen object queues its events as tasks, and Settle runs them. Script listeners record what
 * arrives, so order and content can be compared. Creation depends on the application having
 * finished launching, and the fixture ends the isolate before the display service is withdrawn.
 */
#include "src/browser/system/api/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/values/values.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/display/screen_test_controls.h"
#include "src/binding/event_emitter_template.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/window/open_window_list.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

TEST(ChangedMetricNamesTest, NamesFollowTheBitsInTheirOrder) {
  struct Case {
    uint32_t bits;
    std::vector<std::string> names;
  };
  // Bit 1 stands for bounds, 2 for workArea, 4 for scaleFactor and 8 for rotation. For 2 | 4 | 8
  // the names are workArea, scaleFactor, rotation. Bits beyond these four, here 16, 32 and the
  // highest, add no name.
  const Case cases[] = {
      {1 | 4, {"bounds", "scaleFactor"}},
      {2 | 4 | 8, {"workArea", "scaleFactor", "rotation"}},
      {8 | 1, {"bounds", "rotation"}},
      {16 | 32 | (1u << 31), {}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(ChangedMetricNames(c.bits), c.names);
  }
}

class ScreenTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    binding::SetEventEmitterPrototype(
        isolate(), Run("require('events').EventEmitter.prototype").ToLocalChecked().As<v8::Object>());
    // The instance is a global pointer to a member of the fixture, which is why TearDown resets it
    // before the member is destroyed.
    display::Screen::SetScreenInstance(&screen_);
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeScreenModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("screenModule", exports);
  }

  void TearDown() override {
    EndScriptEnvironment();
    display::Screen::SetScreenInstance(nullptr);
  }

  // The screen objects go with the isolate, before the display service.
  void EndScriptEnvironment() {
    // A test may have ended the environment already, and the base TearDown must run only once.
    if (environment_ended_) return;
    environment_ended_ = true;
    BindingTest::TearDown();
  }

  bool RunBoolean(const char* source) {
    v8::Local<v8::Value> result;
    // A script that throws gives an empty result and counts as false, so a failing script can't
    // pass the test.
    return Run(source).ToLocal(&result) && result->IsTrue();
  }

  std::string RunText(const char* source) {
    v8::Local<v8::Value> result;
    if (!Run(source).ToLocal(&result)) return "(threw)";
    return *v8::String::Utf8Value(isolate(), result);
  }

  void Settle() { base::RunLoop().RunUntilIdle(); }

  bool environment_ended_ = false;
  // The executor comes before the screen and its controls, and the window list before the
  // application that points to it. Destruction runs in reverse, so what others use goes last.
  base::SingleThreadTaskExecutor executor_;
  browser::OpenWindowList window_list_;
  browser::BrowserApplication application_{&window_list_};
  display::Screen screen_;
  display::ScreenTestControls controls_{&screen_};
};

TEST_F(ScreenTest, CreationWaitsForTheApplicationThenMakesAnObjectPerCall) {
  // Before launch the call throws, and the script returns the message. The text of a created
  // object would not match it.
  EXPECT_EQ(RunText("try { String(screenModule.createScreen()) } catch (e) { e.message }"), kScreenNotReadyError);
  application_.DidFinishLaunching(base::Value::Dict());
  EXPECT_TRUE(
      RunBoolean("globalThis.first = screenModule.createScreen(); globalThis.second = screenModule.createScreen();"
                 "first !== second && first.constructor.name === 'Screen'"));
}

TEST_F(ScreenTest, EveryObjectHearsEachChangeFromALaterTaskWithTheDisplayAsReported) {
  application_.DidFinishLaunching(base::Value::Dict());
  // Both objects get the same listeners, and each entry carries the object's name, so the log
  // shows who heard what and in which order. The closing true is the value RunBoolean checks.
  ASSERT_TRUE(
      RunBoolean("globalThis.seen = [];"
                 "for (const name of ['first', 'second']) {"
                 "  const screen = globalThis[name] = screenModule.createScreen();"
                 "  screen.on('display-added', (event, d) => seen.push(`${name} added ${d.id}`));"
                 "  screen.on('display-removed', (event, d) => seen.push(`${name} removed ${d.id}`));"
                 "  screen.on('display-metrics-changed',"
                 "            (event, d, names) => seen.push(`${name} changed ${d.bounds.width} ${names}`));"
                 "}"
                 "true"));
  const int64_t left = controls_.AddDisplay(gfx::Rect(-800, 0, 800, 600), 1);
  const int64_t below = controls_.AddDisplay(gfx::Rect(0, 1080, 800, 600), 1);
  // Two changes before the tasks run: each event shows its own notification's display.
  controls_.UpdateDisplay(left, gfx::Rect(-1000, 0, 1000, 600), 1);
  controls_.UpdateDisplay(left, gfx::Rect(-1200, 0, 1200, 600), 1);
  // The displays are named in reverse here, but the events below come in the order they were
  // added, left before below.
  controls_.RemoveDisplays({below, left});
  // Nothing is emitted from inside the change itself, so the log stays empty until the tasks run.
  EXPECT_EQ(RunText("seen.join('; ')"), "");
  Settle();
  const std::string l = std::to_string(left);
  const std::string b = std::to_string(below);
  // Additions and updates alternate between the objects because each change is a notification of
  // its own. The one removal covers two displays, so the first object reports both before the
  // second does. The widths 1000 and 1200 show that the earlier event did not pick up the later
  // state.
  EXPECT_EQ(RunText("seen.join('; ')"),
            "first added " + l + "; second added " + l + "; first added " + b + "; second added " + b +
                "; first changed 1000 bounds,workArea; second changed 1000 bounds,workArea"
                "; first changed 1200 bounds,workArea; second changed 1200 bounds,workArea"
                "; first removed " +
                l + "; first removed " + b + "; second removed " + l + "; second removed " + b);
}

TEST_F(ScreenTest, ATaskWhoseObjectHasGoneDoesNothing) {
  application_.DidFinishLaunching(base::Value::Dict());
  ASSERT_TRUE(RunBoolean("globalThis.kept = screenModule.createScreen(); true"));
  controls_.AddDisplay(gfx::Rect(1920, 0, 800, 600), 1);
  // The isolate goes with its objects while their tasks are still queued.
  EndScriptEnvironment();
  // There is nothing left to compare: the queued tasks run without their objects, and the test
  // passes if the process survives that.
  Settle();
}

TEST_F(ScreenTest, QueriesNeedTheirObjectConversionsDoNot) {
  application_.DidFinishLaunching(base::Value::Dict());
  ASSERT_TRUE(RunBoolean("globalThis.screen = screenModule.createScreen(); true"));
  // The point conversion works without a receiver, and the coordinate keeps its fraction.
  EXPECT_TRUE(RunBoolean("screen.screenToDipPoint.call(null, {x: 1.25, y: 2}).x === 1.25"));
  // The first argument is the window, and null is accepted for it. The number 7 as receiver shows
  // that the rectangle conversion doesn't need its object either.
  EXPECT_TRUE(RunBoolean("screen.dipToScreenRect.call(7, null, {x: 1, y: 2, width: 3, height: 4}).height === 4"));
  // Reading the displays does need a real Screen, so a plain object as receiver is refused with a
  // message naming the class.
  EXPECT_EQ(RunText("try { screen.getAllDisplays.call({}) } catch (e) { e.message }"),
            "Illegal invocation: receiver of the method is not an instance of Screen");
  // Unlike null, an object that is no window is rejected as an argument.
  EXPECT_EQ(RunText("try { screen.screenToDipRect({}, {x: 0, y: 0, width: 1, height: 1}) } catch (e) { e.name }"),
            "TypeError");
}

}  // namespace
}  // namespace api
