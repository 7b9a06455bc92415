/*
 * Drives the auto updater module from script, with a recording handler in the place of the
 * platform's install step. Script listeners push what they receive into a global log, and the
 * tests compare the joined log, so both the events and their order are checked. A call to
 * quitAndInstall raises before-quit-for-update, asks the open windows to close and reaches the
 * install step once none is left. The fake windows enter the process object's window list, which
 * is how the updater comes to wait for them.
 */
#include "src/browser/system/api/auto_updater.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/binding/event_emitter_template.h"
#include "src/browser/browser_process_object.h"
#include "tests/src/browser/window/fake_platform_window.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

using browser::FakePlatformWindow;

class AutoUpdaterTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is tested here
    // before the isolate is used.
    if (HasFatalFailure()) return;
    // The prototype is set before the module is initialised, since the script below already calls
    // updater.on.
    binding::SetEventEmitterPrototype(
        isolate(), Run("require('events').EventEmitter.prototype").ToLocalChecked().As<v8::Object>());
    process_object_ = std::make_unique<browser::BrowserProcessObject>();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeAutoUpdaterModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("exports", exports);
    // The script side's install step, as the platform updater gives it.
    Run(R"(
      globalThis.log = [];
      globalThis.updater = exports.autoUpdater;
      updater.on('before-quit-for-update', (event) => log.push(typeof event.preventDefault));
      exports.platform.setApplyUpdateHandler(() => log.push('install'));
    )");
  }

  void TearDown() override {
    // The isolate goes first, while the process object and its window list still exist.
    BindingTest::TearDown();
    process_object_.reset();
  }

  browser::OpenWindowList* windows() { return process_object_->window_list(); }

  std::unique_ptr<browser::BrowserProcessObject> process_object_;
};

TEST_F(AutoUpdaterTest, WithoutWindowsInstallsAtOnce) {
  Run("updater.quitAndInstall()");
  // The listener logs the type of event.preventDefault, so each 'function' in the log stands for
  // one before-quit-for-update event.
  EXPECT_EQ(RunToString("log.join()"), "function,install");
  EXPECT_EQ(RunToString("updater.getFeedURL()"), "");
}

TEST_F(AutoUpdaterTest, WaitsForEveryWindowAndInstallsOnce) {
  FakePlatformWindow closing(windows());
  FakePlatformWindow refusing(windows(), FakePlatformWindow::OnClose::kRefuse);
  Run("updater.quitAndInstall()");
  EXPECT_EQ(RunToString("log.join()"), "function");
  EXPECT_EQ(closing.close_requests(), 1);
  EXPECT_EQ(refusing.close_requests(), 1);
  // The refusing window was asked as well but stays in the list, and that holds the install step
  // back.
  EXPECT_FALSE(windows()->IsEmpty());

  // The refusing window goes later: the event again, then the install step.
  refusing.set_on_close(FakePlatformWindow::OnClose::kClose);
  refusing.Close();
  EXPECT_EQ(RunToString("log.join()"), "function,function,install");

  // A later round of windows is no reason to install again.
  {
    FakePlatformWindow later(windows());
    later.Close();
  }
  EXPECT_EQ(RunToString("log.join()"), "function,function,install");
}

TEST_F(AutoUpdaterTest, TheDownloadedEventsInstallFunctionWorksOnce) {
  Run(R"(
    updater.on('update-downloaded', (event, notes, name, date, url, install) => {
      log.push(`${notes}|${name}|${date.toISOString()}|${url}`);
      install();
      try { install(); } catch (error) { log.push(error.message); }
    });
    exports.platform.notifyUpdateDownloaded('Notes', 'Name', Date.UTC(2026, 0, 2), 'https://example/app.pelk');
  )");
  // No window is open, so the first install() logs 'function' and 'install' at once and the second
  // one throws. Date.UTC counts months from 0, which makes (2026, 0, 2) the second of January.
  EXPECT_EQ(RunToString("log.join('/')"),
            "Notes|Name|2026-01-02T00:00:00.000Z|https://example/app.pelk/function/install/"
            "One-time function was called more than once");
}

TEST_F(AutoUpdaterTest, ErrorsComeWithTheirCodeOrAlone) {
  Run(R"(
    updater.on('error', (error, message) => log.push(`${error.message}:${error.code}:${error.domain}:${message}`));
    updater.on('error-message', (error, message) => log.push(`${error instanceof Error}:${message}`));
    exports.platform.notifyErrorWithCode('Broken', 3, 'kestrane.updater');
    exports.platform.notifyError('Plain');
  )");
  // The coded error reaches the 'error' listener and the plain one 'error-message'. Had either
  // raised both events, the log would hold a third entry.
  EXPECT_EQ(RunToString("log.join()"), "Broken:3:kestrane.updater:Broken,true:Plain");
}

}  // namespace
}  // namespace api
