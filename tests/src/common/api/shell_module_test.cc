#include "src/common/api/shell_module.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/win/desktop_shell.h"
#include "tests/src/binding/binding_test_fixture.h"

namespace api {
namespace {

class ShellModuleTest : public binding::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    win::ClearDesktopShellRequests();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeShellModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("shell", exports);
    Run("globalThis.outcome = []; globalThis.record = (p) => p.then((v) => outcome.push(`ok ${v}`),"
        "  (e) => outcome.push(`error ${e.message}`));");
  }
};

TEST_F(ShellModuleTest, UrlOptionsReachTheDesktopShellWithTheirDefaults) {
  Run("record(shell.openExternal('https://example.com/a'));"
      "record(shell.openExternal('https://example.com/b', {activate: false, workingDirectory: '/tmp',"
      "  logUsage: true}));"
      "record(shell.openExternal('https://example.com/c', 42));");
  RunPendingTasks();
  EXPECT_EQ(RunToString("outcome.join('|')"), "ok undefined|ok undefined|ok undefined");
  const std::vector<win::ShellRequest> requests = win::DesktopShellRequests();
  ASSERT_EQ(requests.size(), 3u);
  const struct {
    const char* url;
    bool activate;
    const char* working_directory;
    bool log_usage;
  } expected[] = {{"https://example.com/a", true, "", false},
                  {"https://example.com/b", false, "/tmp", true},
                  {"https://example.com/c", true, "", false}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].kind, win::ShellRequest::Kind::kOpenUrl);
    EXPECT_EQ(requests[i].target, expected[i].url);
    EXPECT_EQ(requests[i].activate, expected[i].activate) << i;
    EXPECT_EQ(requests[i].working_directory.value(), expected[i].working_directory) << i;
    EXPECT_EQ(requests[i].log_usage, expected[i].log_usage) << i;
  }
  EXPECT_NE(RunExpectingException("shell.openExternal(5)").find("TypeError"), std::string::npos);
}

TEST_F(ShellModuleTest, PathsAreOpenedAndShownAsTheDesktopAnswers) {
  Run("record(shell.openPath('/no/such/file'));"
      "record(shell.openPath('/'));"
      "shell.showItemInFolder('/'); shell.beep();");
  RunPendingTasks();
  EXPECT_EQ(RunToString("outcome.join('|')"), "ok Failed to open path|ok ");
  const std::vector<win::ShellRequest> requests = win::DesktopShellRequests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[2].kind, win::ShellRequest::Kind::kShowItemInFolder);
  EXPECT_EQ(requests[3].kind, win::ShellRequest::Kind::kBeep);
  EXPECT_NE(RunExpectingException("shell.openPath(1)").find("TypeError"), std::string::npos);
}

}  // namespace
}  // namespace api
