/*
 * Calls the shell functions from JavaScript and compares both what the script gets back and what
 * the desktop shell recorded. The fixture first moves the state folder to a temporary directory,
 * then clears the record, publishes the global `shell` and defines a script helper that collects
 * promise results as text in `outcome`. Opening a URL or path is therefore tested in three steps:
 * start the calls, run the pending tasks, read `outcome` and the request list. Shortcut links are
 * written and read synchronously as files in a directory of their own, and GUID parsing is tested
 * without a script engine.
 */
#include "src/common/api/shell_module.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/win/desktop_shell.h"
#include "engine/win/shell_link.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/scoped_environment_variable.h"

namespace api {
namespace {

class ShellModuleTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    // The folder and the variable come before the base SetUp, so whatever reads the environment
    // from here on already sees the private folder.
    ASSERT_TRUE(state_.CreateUniqueTempDir());
    state_home_.emplace("XDG_STATE_HOME", state_.GetPath().value());
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    // Must follow the change of XDG_STATE_HOME, or it would clear the record in the real state
    // folder.
    win::ClearDesktopShellRequests();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeShellModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("shell", exports);
    // Results are pushed in the order the promises settle. A promise without a value gives "ok
    // undefined", and one with an empty string gives "ok " with a trailing blank.
    Run("globalThis.outcome = []; globalThis.record = (p) => p.then((v) => outcome.push(`ok ${v}`),"
        "  (e) => outcome.push(`error ${e.message}`));");
  }

  // The desktop shell keeps its record in the user's state folder: this test's own.
  base::ScopedTempDir state_;
  // Optional because its value is known only once the folder exists. Being declared after
  // `state_`, it is destroyed first, while the folder is still there.
  std::optional<testing_support::ScopedEnvironmentVariable> state_home_;
};

TEST_F(ShellModuleTest, UrlOptionsReachTheDesktopShellWithTheirDefaults) {
  // Three cases: no options, every option set away from its default, and a number instead of
  // options, which must behave like the first.
  Run("record(shell.openExternal('https://example.com/a'));"
      "record(shell.openExternal('https://example.com/b', {activate: false, workingDirectory: '/tmp',"
      "  logUsage: true}));"
      "record(shell.openExternal('https://example.com/c', 42));");
  RunPendingTasks();
  EXPECT_EQ(RunToString("outcome.join('|')"), "ok undefined|ok undefined|ok undefined");
  const std::vector<win::ShellRequest> requests = win::DesktopShellRequests();
  // Fatal on a mismatch, because the loop below indexes three entries.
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
  // A wrong argument type throws inside the call instead of rejecting a promise.
  EXPECT_NE(RunExpectingException("shell.openExternal(5)").find("TypeError"), std::string::npos);
}

TEST_F(ShellModuleTest, PathsAreOpenedAndShownAsTheDesktopAnswers) {
  Run("record(shell.openPath('/no/such/file'));"
      "record(shell.openPath('/'));"
      "shell.showItemInFolder('/'); shell.beep();");
  RunPendingTasks();
  // openPath resolves in both cases: the value is the error text, or an empty string when the path
  // could be opened.
  EXPECT_EQ(RunToString("outcome.join('|')"), "ok Failed to open path|ok ");
  const std::vector<win::ShellRequest> requests = win::DesktopShellRequests();
  // Both openPath calls count, even the one that failed, so the folder request is at index 2 and
  // the beep at index 3.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[2].kind, win::ShellRequest::Kind::kShowItemInFolder);
  EXPECT_EQ(requests[3].kind, win::ShellRequest::Kind::kBeep);
  EXPECT_NE(RunExpectingException("shell.openPath(1)").find("TypeError"), std::string::npos);
}

TEST_F(ShellModuleTest, ShortcutLinksReadBackEveryKey) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  // Handing the path over as a global avoids quoting it inside script source.
  SetGlobal("link", gin::StringToV8(isolate(), dir.GetPath().Append("app.lnk").value()));
  EXPECT_TRUE(RunToBool("shell.writeShortcutLink(link, {target: '/opt/app/app', icon: '/opt/app/app.ico'})"));
  // Comparing the JSON text fixes the order of the keys as well as the defaults of those that were
  // not written.
  EXPECT_EQ(RunToString("JSON.stringify(shell.readShortcutLink(link))"),
            R"({"target":"/opt/app/app","cwd":"","args":"","description":"","icon":"","iconIndex":0,)"
            R"("appUserModelId":"","toastActivatorClsid":"none"})")
      << "an icon without its index is not set";

  // The rows work on the same link file, so their order matters. 'update' adds arguments and icon
  // but keeps the target /opt/app/app from the first write; 'replace' starts afresh, so the target
  // reads back empty beside "only this". Neither operation creates a missing file. In the last row
  // the malformed GUID reads back as "none" without failing the write.
  const struct {
    const char* write;
    bool written;
    const char* read;
  } cases[] = {
      {"shell.writeShortcutLink(link, 'update', {args: '--x', icon: '/i.ico', iconIndex: 2,"
       "  toastActivatorClsid: '{0a1b2c3d-0000-1111-2222-333344445555}'})",
       true, "l.target + ' ' + l.args + ' ' + l.icon + ' ' + l.iconIndex + ' ' + l.toastActivatorClsid"},
      {"shell.writeShortcutLink(link, 'replace', {description: 'only this'})", true, "l.target + '|' + l.description"},
      {"shell.writeShortcutLink(link + '.missing', 'replace', {target: '/x'})", false, "''"},
      {"shell.writeShortcutLink(link + '.missing', 'update', {target: '/x'})", false, "''"},
      {"shell.writeShortcutLink(link, '', {toastActivatorClsid: 'not a guid', appUserModelId: 'Kestrane.App'})", true,
       "l.appUserModelId + ' ' + l.toastActivatorClsid"},
  };
  // Runs parallel to `cases` and is indexed by its size, so a new row there needs an entry here at
  // the same position.
  const char* reads[] = {"/opt/app/app --x /i.ico 2 {0A1B2C3D-0000-1111-2222-333344445555}", "|only this", "", "",
                         "Kestrane.App none"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(RunToBool(cases[i].write), cases[i].written) << cases[i].write;
    // The braces give `l` a scope of its own, so the same const can be declared again in the next
    // round; the block's last expression is the result.
    EXPECT_EQ(RunToString(std::string("{ const l = shell.readShortcutLink(link); ") + cases[i].read + " }"), reads[i])
        << cases[i].write;
  }
  // A word that names no operation is read as the options and fails to convert.
  EXPECT_NE(RunExpectingException("shell.writeShortcutLink(link, 'bogus', {target: '/x'})").find("TypeError"),
            std::string::npos);
  EXPECT_EQ(RunExpectingException("shell.readShortcutLink('/no/such.lnk')"), "Error: Failed to read shortcut link");
  // An existing file that is no link must give the same error as a missing one.
  ASSERT_TRUE(base::WriteFile(dir.GetPath().Append("plain.txt"), "not a link"));
  SetGlobal("plain", gin::StringToV8(isolate(), dir.GetPath().Append("plain.txt").value()));
  EXPECT_EQ(RunExpectingException("shell.readShortcutLink(plain)"), "Error: Failed to read shortcut link");
}

// Braces are optional when parsing, but formatting always adds them and uses upper case. A null
// `formatted` marks text that must be refused: doubled braces, a last group of 11 digits instead
// of 12, an underscore as separator, and the non-hex digit g.
TEST(GuidTest, ParseAndFormat) {
  const struct {
    const char* text;
    const char* formatted;
  } cases[] = {
      {"{0a1b2c3d-0000-1111-2222-333344445555}", "{0A1B2C3D-0000-1111-2222-333344445555}"},
      {"0A1B2C3D-0000-1111-2222-333344445555", "{0A1B2C3D-0000-1111-2222-333344445555}"},
      {"{{0a1b2c3d-0000-1111-2222-333344445555}}", nullptr},
      {"{0a1b2c3d-0000-1111-2222-33334444555}", nullptr},
      {"0a1b2c3d_0000-1111-2222-333344445555", nullptr},
      {"0g1b2c3d-0000-1111-2222-333344445555", nullptr},
  };
  for (const auto& c : cases) {
    std::optional<win::Guid> guid = win::ParseGuid(c.text);
    ASSERT_EQ(guid.has_value(), c.formatted != nullptr) << c.text;
    // After the assertion above, a parsed GUID implies a non-null expected text, so nothing is
    // compared with a null pointer.
    if (guid) EXPECT_EQ(win::FormatGuid(*guid), c.formatted);
  }
  EXPECT_TRUE(win::Guid().IsZero());
}

}  // namespace
}  // namespace api
