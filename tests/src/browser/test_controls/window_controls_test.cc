#include "src/browser/test_controls/window_controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/test/test_mock_time_task_runner.h"
#include "engine/ui/display/screen.h"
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
  void OnWillResize(const gfx::Rect& new_bounds, ui::ResizeEdge edge, bool* prevent) override {
    events.push_back("will-resize " + new_bounds.ToString() + " edge " + std::to_string(static_cast<int>(edge)));
  }
  void OnResized() override { events.push_back("resized"); }
  void OnWillClose(bool* prevent) override {
    events.push_back("will-close");
    *prevent = true;
  }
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
    window_->AddObserver(&observer_);
  }

  void TearDown() override {
    window_->RemoveObserver(&observer_);
    window_.reset();
    process_object_.reset();
    BindingTest::TearDown();
  }

  std::string Events() {
    std::string joined;
    for (const std::string& event : observer_.events) joined += (joined.empty() ? "" : ", ") + event;
    observer_.events.clear();
    return joined;
  }

  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  base::SingleThreadTaskRunner::CurrentDefaultHandle handle_{runner_};
  std::unique_ptr<browser::BrowserProcessObject> process_object_;
  WindowId window_id_{7};
  std::unique_ptr<browser::PlatformWindow> window_;
  RecordingObserver observer_;
};

TEST_F(WindowControlsTest, UserActionsReachTheWindowWithTheirId) {
  struct Case {
    const char* script;
    const char* events;
  };
  const Case cases[] = {
      {"controls.clickMinimize(7)", "message 0x112 w 61472, minimize"},
      {"controls.clickRestore(7)", "message 0x112 w 61728, restore"},
      {"controls.clickMaximize(7)", "message 0x112 w 61488, maximize"},
      {"controls.clickRestore(7)", "message 0x112 w 61728, unmaximize"},
      {"controls.dragWindowEdge(7, 'right', {x: 0, y: 0, width: 400, height: 200})",
       "will-resize 0,0 400x200 edge 4, resized"},
      {"controls.clickCloseButton(7)", "message 0x112 w 61536, will-close"},
      {"controls.sendWindowMessage(7, 0x112, 0xF030, 0)", "message 0x112 w 61488, maximize"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.script);
    Run(test_case.script);
    EXPECT_EQ(Events(), test_case.events);
  }
  EXPECT_FALSE(window_->IsClosed()) << "the close was refused";
}

TEST_F(WindowControlsTest, UnknownWindowsAndEdgesAreRefused) {
  for (const char* call : {"controls.clickMinimize(8)", "controls.clickMinimize(0)",
                           "controls.dragWindowEdge(8, 'left', {x: 0, y: 0, width: 1, height: 1})"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(RunExpectingException(call), std::string("Error: ") + kNoSuchWindowMessage);
  }
  EXPECT_EQ(RunExpectingException("controls.dragWindowEdge(7, 'middle', {x: 0, y: 0, width: 1, height: 1})"),
            "Error: Not a window edge");
  EXPECT_EQ(Events(), "");
}

TEST_F(WindowControlsTest, DisplaysChangeThroughTheDisplayService) {
  Run("controls.setScaleOfAllDisplays(2)");
  ASSERT_EQ(display::Screen::Get()->GetAllDisplays().size(), 1u);
  EXPECT_EQ(display::Screen::Get()->GetAllDisplays()[0].device_scale_factor(), 2.0f);
  const double id = RunToNumber("controls.addDisplay({x: 1920, y: 0, width: 1280, height: 1024}, 1)");
  EXPECT_EQ(display::Screen::Get()->GetAllDisplays().size(), 2u);
  Run("controls.removeDisplays([" + std::to_string(static_cast<int64_t>(id)) + "])");
  EXPECT_EQ(display::Screen::Get()->GetAllDisplays().size(), 1u);
}

TEST_F(WindowControlsTest, TheTaskbarRecordIsReadBack) {
  EXPECT_EQ(RunToString("JSON.stringify(controls.getTaskbarRecord(7))"),
            "{\"overlayIcon\":false,\"overlayDescription\":\"\",\"progressState\":0,\"progressCompleted\":0,"
            "\"progressTotal\":0,\"thumbnailButtonsAdded\":false,\"thumbnailButtons\":[],\"thumbnailClip\":null,"
            "\"thumbnailTooltip\":\"\"}");
  EXPECT_EQ(RunToString("String(controls.getWindowShellProperty(7, 'System.AppUserModel.ID'))"), "null");
}

}  // namespace
}  // namespace test_controls
