/*
 * Runs the test_controls script functions against a native window and checks what reaches it. The
 * fixture loads the module into a script context, opens a window in the process object's window
 * list and gives it an id, so scripts can name it by number. What the window reports goes to an
 * observer, whose log is read back as one string. A refused call must throw and also leave that
 * log empty.
 */
#include "src/browser/test_controls/window_controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/test/test_mock_time_task_runner.h"
#include "src/binding/dictionary.h"
#include "src/binding/id_tracked_object.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/test_controls/test_controls_module.h"
#include "src/browser/window/platform_window.h"
#include "tests/support/binding_test_fixture.h"

namespace test_controls {
namespace {

// Stands for the script object that gives a native window its id.
class WindowId : public binding::IdTrackedObjectBase {
 public:
  explicit WindowId(int32_t id) { set_id(id); }
};

class RecordingObserver : public browser::PlatformWindowObserver {
 public:
  void OnMinimize() override { events.push_back("minimize"); }
  void OnMaximize() override { events.push_back("maximize"); }
  void OnRestore() override { events.push_back("restore"); }
  void OnUnmaximize() override { events.push_back("unmaximize"); }
  // Setting prevent keeps the window open after a close request, so later calls in the same test
  // still find it.
  void OnWillClose(bool* prevent) override {
    events.push_back("will-close");
    *prevent = true;
  }
  // Other messages are dropped, so they cannot upset the expected strings. The value w is written
  // in decimal: 0xF020 appears as 61472.
  void OnWindowMessage(uint32_t message, uintptr_t w, intptr_t l) override {
    if (message == 0x0112) events.push_back("message 0x112 w " + std::to_string(w));
  }

  std::vector<std::string> events;
};

class WindowControlsTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    process_object_ = std::make_unique<browser::BrowserProcessObject>();
    process_object_->CreateScreen();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeTestControlsModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("exports", exports);
    Run("globalThis.controls = exports.controls;");

    v8::Local<v8::Object> options_object = v8::Object::New(isolate());
    binding::Dictionary options(isolate(), options_object);
    window_ = browser::PlatformWindow::Create(process_object_->window_list(), options, nullptr);
    window_id_.AttachAsUserData(window_.get());
    window_->Show();
    // Added after Show(), so nothing that showing the window reports gets into the first expected
    // string.
    window_->AddObserver(&observer_);
  }

  // The observer comes off while the window still exists, and the window goes before the process
  // object whose window list it was created with.
  void TearDown() override {
    window_->RemoveObserver(&observer_);
    window_.reset();
    process_object_.reset();
    BindingTest::TearDown();
  }

  // Clears the log as it reads, so a call returns just the events since the previous one.
  std::string Events() {
    std::string joined;
    for (const std::string& event : observer_.events) joined += (joined.empty() ? "" : ", ") + event;
    observer_.events.clear();
    return joined;
  }

  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  // Initialised from runner_, so it must stay declared after it; as members, both exist before
  // SetUp() creates the window.
  base::SingleThreadTaskRunner::CurrentDefaultHandle handle_{runner_};
  std::unique_ptr<browser::BrowserProcessObject> process_object_;
  WindowId window_id_{7};
  std::unique_ptr<browser::PlatformWindow> window_;
  RecordingObserver observer_;
};

TEST_F(WindowControlsTest, MessagesReachTheWindowNamedByItsIdOrItsObject) {
  struct Case {
    const char* script;
    const char* events;
  };
  // The cases share one window and depend on their order: 0xF120 gives restore after the minimize
  // but unmaximize after the maximize.
  const Case cases[] = {
      {"controls.sendWindowMessage(7, 0x112, 0xF020, 0)", "message 0x112 w 61472, minimize"},
      {"controls.sendWindowMessage({id: 7}, 0x112, 0xF120, 0)", "message 0x112 w 61728, restore"},
      {"controls.sendWindowMessage(7, 0x112, 0xF030, 0)", "message 0x112 w 61488, maximize"},
      {"controls.sendWindowMessage(7, 0x112, 0xF120, 0)", "message 0x112 w 61728, unmaximize"},
      // The close button only asks; the observer refuses.
      {"controls.sendWindowMessage(7, 0x112, 0xF060, 0)", "message 0x112 w 61536, will-close"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.script);
    Run(test_case.script);
    EXPECT_EQ(Events(), test_case.events);
  }
  EXPECT_FALSE(window_->IsClosed());
  EXPECT_EQ(RunToString("JSON.stringify(controls.getWindowRectInPixels(7))"),
            "{\"x\":0,\"y\":0,\"width\":800,\"height\":600}");
}

TEST_F(WindowControlsTest, UnknownWindowsAreRefused) {
  for (const char* call : {"controls.sendWindowMessage(8, 0x112, 0xF020, 0)", "controls.sendWindowMessage(0, 0, 0, 0)",
                           "controls.getWindowRectInPixels({id: 'seven'})", "controls.getWindowRectInPixels({})"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(RunExpectingException(call), std::string("Error: ") + kNoSuchWindowMessage);
  }
  // The first call would have minimized window 7 if an unknown id fell through to it, and that
  // would show here.
  EXPECT_EQ(Events(), "");
}

TEST_F(WindowControlsTest, TheMouseHooksOfForwardingWindowsAreCounted) {
  EXPECT_EQ(RunToNumber("controls.mouseHookCount()"), 0);
  window_->SetFlagM(true, true);
  EXPECT_EQ(RunToNumber("controls.mouseHookCount()"), 1);
  Run("controls.moveMouse({x: 5, y: 5})");
  window_->SetFlagM(false, false);
  EXPECT_EQ(RunToNumber("controls.mouseHookCount()"), 0);
}

}  // namespace
}  // namespace test_controls
