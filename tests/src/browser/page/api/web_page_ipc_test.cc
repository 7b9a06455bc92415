// A page's messages from its frames: events with the sender's ids, exactly one answer for every invoke and
// synchronous message.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/task/run_loop.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/ipc/remote.h"
#include "src/binding/structured_clone.h"
#include "src/browser/page/api/web_page.h"
#include "src/common/page_ipc/browser_api.h"
#include "tests/src/browser/page/api/page_test_fixture.h"

namespace api {
namespace {

// Sends messages through a real pipe to a page's main frame, as its renderer would, and checks the
// events scripts see and the answers that come back. SetUpPage has to run first: it loads a
// document and binds browser_api_ to the frame. Clone builds the arguments from script source, and
// Answer supplies callbacks that append to answers_. Delivery is asynchronous, so the loop must
// run before events or answers are read. PageIpcScriptTest repeats this with the ipcMain script on
// top.
class WebPageIpcTest : public PageTest {
 protected:
  // The frame's handler owns itself until its pipe closes: the close must be seen before the loop goes.
  void TearDown() override {
    browser_api_.reset();
    base::RunLoop().RunUntilIdle();
    PageTest::TearDown();
  }

  // A page that loaded a document, and the page-message pipe of its main frame.
  void SetUpPage() {
    const net::Url url = WriteDocument("a.html", "<p>a");
    Run("globalThis.page = record(new webContents.WebContents({}))");
    LoadPage(url);
    // Drops the events of the load, so tests can count and compare their own messages alone.
    Run("events.length = 0");
    // The lookup uses the literal id 1, so the page made here has to be the one that gets it.
    auto* frame = static_cast<content::RenderFrameHostImpl*>(WebPage::FromId(1)->web_contents()->GetPrimaryMainFrame());
    // The frame's registry takes the receiving end, while browser_api_ keeps the sending end.
    content::GenericPendingReceiver receiver(browser_api_.BindNewPipeAndPassReceiver());
    ASSERT_TRUE(frame->associated_registry().TryBindInterface(receiver));
  }

  // Takes script source, such as "[1, 'two']", and serializes its value by structured clone. The
  // source must run without throwing, since ToLocalChecked aborts on an empty result.
  ipc::CloneableMessage Clone(const char* source) {
    ipc::CloneableMessage message;
    EXPECT_TRUE(binding::SerializeValue(isolate(), Run(source).ToLocalChecked(), &message));
    return message;
  }

  // Collects answers as JSON.
  page_ipc::BrowserApi::ReplyCallback Answer() {
    // The callback keeps a bare pointer to the fixture, so answers have to arrive while the test
    // object lives. It opens its own handle scope because the loop runs it outside script.
    return base::BindOnce(
        [](WebPageIpcTest* test, ipc::CloneableMessage message) {
          v8::HandleScope scope(test->isolate());
          v8::Local<v8::Value> value = binding::DeserializeValue(test->isolate(), message);
          v8::Local<v8::String> json;
          // An answer that cannot be turned into JSON still adds an element, so the size of
          // answers_ stays the number of callbacks run.
          test->answers_.push_back(v8::JSON::Stringify(test->context(), value).ToLocal(&json)
                                       ? test->ToUtf8(json)
                                       : std::string("(unreadable)"));
        },
        this);
  }

  ipc::Remote<page_ipc::BrowserApi> browser_api_;
  // One JSON text per answer in order of arrival: the number 1 is stored as 1, the string ok with
  // its quotes.
  std::vector<std::string> answers_;
};

TEST_F(WebPageIpcTest, MessagesBecomeEventsWithTheSendersIds) {
  SetUpPage();
  // This listener adds a second line after the recorder's own, so two messages give four events. A
  // plain message expects no answer, hence no _replyChannel.
  Run("page.on('-ipc-message', (event, internal, channel, args) => {"
      "  events.push([event.frameId === 1, typeof event.processId, '_replyChannel' in event].join());"
      "});");
  browser_api_->Message(false, "hello", Clone("[1, 'two']"));
  browser_api_->Message(true, "own", Clone("[]"));
  RunUntil("events.length === 4");
  EXPECT_EQ(RunToString("events.join('|')"),
            "-ipc-message false hello [1,\"two\"]|true,number,false|-ipc-message true own []|true,number,false");
}

TEST_F(WebPageIpcTest, EveryAwaitedAnswerComesOnce) {
  SetUpPage();
  // sendReply returns whether the reply was taken. 'twice' gives true then false. A function
  // cannot be cloned, so 'uncloneable' gives false, but the channel stays open and takes 'ok'.
  Run(R"(
    page.on('-ipc-invoke', (event, internal, channel, args) => {
      const reply = event._replyChannel;
      if (channel === 'twice') events.push(String(reply.sendReply(1)) + String(reply.sendReply(2)));
      if (channel === 'uncloneable') events.push(String(reply.sendReply(() => 1)) + String(reply.sendReply('ok')));
      if (channel === 'later') globalThis.later = reply;
      // 'never': dropped
    });
    page.on('-ipc-message-sync', (event) => { globalThis.sync = event._replyChannel; });
  )");
  browser_api_->Invoke(false, "twice", Clone("[]"), Answer());
  browser_api_->Invoke(false, "uncloneable", Clone("[]"), Answer());
  browser_api_->Invoke(false, "never", Clone("[]"), Answer());
  browser_api_->Invoke(false, "later", Clone("[]"), Answer());
  browser_api_->MessageSync(false, "sync", Clone("[]"), Answer());
  // The synchronous message is sent last on the pipe, so once its event has come the four invokes
  // have been handled too.
  RunUntil("globalThis.sync !== undefined");
  // Nothing holds the channel of 'never' after its listener returns. Collecting it sends the error
  // answer, while 'later' and 'sync' are kept alive by globals.
  CollectAllGarbage();
  RunUntil("true");
  base::RunLoop().RunUntilIdle();
  // Recorded events start with '-', so the filter leaves the sendReply results.
  EXPECT_EQ(RunToString("events.filter((e) => !e.startsWith('-')).join()"), "truefalse,falsetrue");
  EXPECT_EQ(answers_, (std::vector<std::string>{"1", "\"ok\"", R"({"error":"Reply was never sent"})"}));
  // The two still held are answered when the page goes.
  Run("page.destroy()");
  RunUntil("page.isPageDestroyed()");
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(answers_.size(), 5u);
  EXPECT_EQ(answers_[3], R"({"error":"Reply was never sent"})");
  EXPECT_EQ(answers_[4], R"({"error":"Reply was never sent"})");
  // Destroying the page has used up the two held channels; the expression is false only if both
  // refuse.
  EXPECT_FALSE(RunToBool("later.sendReply(1) || sync.sendReply(1)"));

  // The page's frames outlive it here: their invokes get the page-gone error, without an event.
  browser_api_->Invoke(false, "late", Clone("[]"), Answer());
  browser_api_->MessageSync(false, "late", Clone("[]"), Answer());
  RunUntil("true");
  base::RunLoop().RunUntilIdle();
  ASSERT_EQ(answers_.size(), 7u);
  EXPECT_EQ(answers_[5], R"({"error":"The page has been closed."})");
  EXPECT_EQ(answers_[6], R"({"error":"The page has been closed."})");
}

}  // namespace
}  // namespace api

#include "src/runtime/builtin_scripts.h"

namespace api {
namespace {

// The main process's IPC object over the page's events, as the init script installs it.
class PageIpcScriptTest : public WebPageIpcTest {
 protected:
  // Runs the built-in script's text as a function body with require as its parameter, then calls
  // the function it returns with the module and an empty ipcMain. The early return is needed
  // because a fatal failure in the base SetUp ends that method but not this one.
  void SetUp() override {
    WebPageIpcTest::SetUp();
    if (HasFatalFailure()) return;
    const runtime::BuiltinScript* script = runtime::FindBuiltinScript("kestrane/js2c/page_ipc");
    ASSERT_NE(script, nullptr);
    SetGlobal("pageIpcSource", gin::StringToV8(isolate(), script->source));
    Run("globalThis.ipcMain = {}; new Function('require', pageIpcSource)(require)(webContents, ipcMain)");
  }
};

TEST_F(PageIpcScriptTest, InvokesReachTheirOneHandlerAndMessagesTheListeners) {
  SetUpPage();
  // The handlers cover the ways a result can come: a value, a throw, a late promise, a thenable
  // that is adopted, and an object whose then getter throws. The synchronous listener answers by
  // setting returnValue after it has returned: 21 gives 42.
  Run(R"(
    ipcMain.on('note', (event, a, b) => events.push(`note ${a} ${b} ${event.sender === page} ${event.frameId}`));
    ipcMain.handle('sum', (event, a, b) => a + b);
    ipcMain.handle('fail', () => { throw new Error('no'); });
    ipcMain.handle('slow', () => new Promise((resolve) => setTimeout(() => resolve('late'), 10)));
    ipcMain.handle('thenable', () => ({ then(resolve) { resolve('adopted'); } }));
    ipcMain.handle('bad-then', () => ({ get then() { throw new Error('unreadable then'); } }));
    ipcMain.on('sync', (event, x) => setTimeout(() => { event.returnValue = x * 2; }, 10));
  )");
  // The refused second handler leaves the first in place: the invoke with 2 and 3 is still
  // answered with 5.
  EXPECT_EQ(RunExpectingException("ipcMain.handle('sum', () => 0)"),
            "Error: A handler for 'sum' is registered already");
  browser_api_->Message(false, "note", Clone("[1, 2]"));
  browser_api_->Invoke(false, "sum", Clone("[2, 3]"), Answer());
  browser_api_->Invoke(false, "fail", Clone("[]"), Answer());
  browser_api_->Invoke(false, "nobody", Clone("[]"), Answer());
  browser_api_->Invoke(false, "slow", Clone("[]"), Answer());
  browser_api_->Invoke(false, "thenable", Clone("[]"), Answer());
  browser_api_->Invoke(false, "bad-then", Clone("[]"), Answer());
  browser_api_->MessageSync(false, "sync", Clone("[21]"), Answer());
  browser_api_->MessageSync(false, "unheard", Clone("[]"), Answer());
  // The runtime's own messages never reach the application.
  browser_api_->Message(true, "note", Clone("[0, 0]"));
  // A handler named 'sum' exists, but the internal flag keeps this invoke from it, so an error
  // comes back instead of 2.
  browser_api_->Invoke(true, "sum", Clone("[1, 1]"), Answer());
  // The two late answers come from timers of the script runtime's loop.
  for (int turn = 0; turn < 2000 && answers_.size() < 9; ++turn) {
    // Engine tasks and script timers run on separate loops, so each turn drives both. Nine answers
    // are due; the sleep gives the 10 ms timers time, and the turn limit stops a lost answer from
    // hanging the test.
    base::RunLoop().RunUntilIdle();
    RunPendingTasks();
    usleep(1000);
  }
  EXPECT_EQ(RunToString("events.filter((e) => e.startsWith('note')).join()"), "note 1 2 true 1");
  // Timers and promises leave the order of arrival open, so the answers are sorted and compared as
  // a set.
  std::sort(answers_.begin(), answers_.end());
  EXPECT_EQ(answers_,
            (std::vector<std::string>{
                R"({"error":"No handler for 'sum'"})", R"({"error":"No handler registered for 'nobody'"})",
                R"({"error":"No listener for 'unheard'"})", R"({"error":"no"})", R"({"error":"unreadable then"})",
                R"({"result":"adopted"})", R"({"result":"late"})", R"({"result":42})", R"({"result":5})"}))
      << answers_.size();
}

TEST_F(PageIpcScriptTest, TheRuntimesSetupRequestIsAnsweredOnlyForAFrameOfThePage) {
  SetUpPage();
  browser_api_->MessageSync(true, "page-setup", Clone("[]"), Answer());
  // Leaves at the first answer and gives up after 200 turns; the size check then reports a missing
  // answer.
  for (int turn = 0; turn < 200 && answers_.empty(); ++turn) base::RunLoop().RunUntilIdle();
  ASSERT_EQ(answers_.size(), 1u);
  // Matches only the start of webPreferences, so other settings in it can change without breaking
  // the test. A page made without options has no preloads.
  EXPECT_NE(answers_[0].find(R"("result":{"webPreferences":{)"), std::string::npos) << answers_[0];
  EXPECT_NE(answers_[0].find(R"("preloads":[])"), std::string::npos) << answers_[0];
}

}  // namespace
}  // namespace api
