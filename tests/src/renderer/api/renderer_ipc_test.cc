/*
 * Checks the script object through which a frame talks to the main process: what arrives there,
 * and how the script learns of an answer or a failure. A pipe joins the object, placed as `ipc` in
 * the isolated world, to a recorder that keeps the calls and the reply callbacks of invokes. Calls
 * and answers cross as tasks, so a test calls Flush before it looks at the recorder or at an
 * answered invoke. Once the frame or the context the object was made in goes, the object is
 * unbound: waiting invokes reject and later calls throw.
 */
#include "src/renderer/api/renderer_ipc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/receiver.h"
#include "engine/renderer/web/message_port.h"
#include "src/binding/structured_clone.h"
#include "src/common/api/message_port.h"
#include "tests/src/renderer/context_bridge/frame_worlds_test.h"

namespace api {
namespace {

using renderer::kIsolatedWorldId;
using renderer::kMainWorldId;

// The main process's end as the tests see it: every call recorded in order, with its value read back.
class RecordingBrowserApi : public page_ipc::BrowserApi {
 public:
  struct Call {
    std::string method;
    bool internal = false;
    std::string channel;
    ipc::CloneableMessage arguments;
    size_t ports = 0;
  };

  void Message(bool internal, std::string channel, ipc::CloneableMessage arguments) override {
    calls.push_back({"message", internal, std::move(channel), std::move(arguments)});
  }
  void Invoke(bool internal, std::string channel, ipc::CloneableMessage arguments, ReplyCallback reply) override {
    calls.push_back({"invoke", internal, std::move(channel), std::move(arguments)});
    // Kept so that a test can answer later, in its own order, or drop the callback. `replies`
    // counts invokes only, so its indexes match those of `calls` just when nothing else was sent.
    replies.push_back(std::move(reply));
  }
  void ReceivePostMessage(std::string channel, ipc::TransferableMessage message) override {
    // Counted first because the record keeps only the cloneable part of the message; the ports
    // themselves are gone when this method returns.
    const size_t ports = message.ports.size();
    calls.push_back({"post", false, std::move(channel), std::move(message), ports});
  }
  void MessageSync(bool internal, std::string channel, ipc::CloneableMessage arguments, ReplyCallback reply) override {
    // `reply` is not kept: the tests use sendSync only on an unbound object, where nothing should
    // arrive.
    calls.push_back({"sync", internal, std::move(channel), std::move(arguments)});
  }
  void MessageHost(std::string channel, ipc::CloneableMessage arguments) override {
    calls.push_back({"host", false, std::move(channel), std::move(arguments)});
  }

  std::vector<Call> calls;
  std::vector<ReplyCallback> replies;
};

class RendererIpcTest : public renderer::FrameWorldsTest {
 protected:
  void SetUp() override {
    FrameWorldsTest::SetUp();
    if (HasFatalFailure()) return;
    v8::Local<v8::Context> context = World(kIsolatedWorldId);
    v8::Context::Scope scope(context);
    ipc::PendingRemote<page_ipc::BrowserApi> remote;
    receiver_ =
        std::make_unique<ipc::Receiver<page_ipc::BrowserApi>>(&browser_, remote.InitWithNewPipeAndPassReceiver());
    gin::Handle<RendererIpc> ipc = RendererIpc::Create(isolate(), top(), context, std::move(remote));
    ASSERT_FALSE(ipc.IsEmpty());
    // A plain pointer for the tests' direct calls. The global set on the next line keeps the
    // script object reachable, so that garbage collection does not take it during a test.
    ipc_ = ipc.get();
    SetGlobalIn(context, "ipc", ipc.ToV8());
  }

  void TearDown() override {
    receiver_.reset();
    FrameWorldsTest::TearDown();
  }

  // Runs the posted calls and replies, then the microtasks they queued.
  void Flush() {
    base::RunLoop().RunUntilIdle();
    RunMicrotasks();
  }

  std::string InIsolated(const std::string& source) { return EvalText(World(kIsolatedWorldId), source); }
  // The value a recorded call carried, as JSON of the isolated world.
  std::string ValueOf(const RecordingBrowserApi::Call& call) {
    // DeserializeValue is given no context, so the isolated world is entered first and the objects
    // it makes are that world's own.
    v8::Local<v8::Context> context = World(kIsolatedWorldId);
    v8::Context::Scope scope(context);
    SetGlobalIn(context, "carried", binding::DeserializeValue(isolate(), call.arguments));
    return InIsolated("JSON.stringify(carried)");
  }

  // The order of these members matters, since they are destroyed from the last to the first: the
  // receiver points at `browser_` and needs the executor's task runner, so it must go before both.
  base::SingleThreadTaskExecutor executor_;
  RecordingBrowserApi browser_;
  std::unique_ptr<ipc::Receiver<page_ipc::BrowserApi>> receiver_;
  RendererIpc* ipc_ = nullptr;
};

TEST_F(RendererIpcTest, EachMethodReachesTheMainProcessInOrder) {
  EXPECT_EQ(InIsolated("ipc.send(false, 'one', [1, {a: 'b'}]);"
                       "ipc.sendToHost('to-host', 'guest says');"
                       "ipc.postMessage('post', {n: 2});"
                       "ipc.postMessage('post-empty', 3, []);"
                       "ipc.send(true, '', null); 'sent'"),
            "sent");
  Flush();
  const struct {
    const char* method;
    bool internal;
    const char* channel;
    const char* value;
  } expected[] = {
      {"message", false, "one", "[1,{\"a\":\"b\"}]"},
      {"host", false, "to-host", "\"guest says\""},
      {"post", false, "post", "{\"n\":2}"},
      {"post", false, "post-empty", "3"},
      {"message", true, "", "null"},
  };
  // ASSERT, not EXPECT: with fewer calls recorded, the indexing in the loop would run past the
  // end.
  ASSERT_EQ(browser_.calls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(browser_.calls[i].method, expected[i].method);
    EXPECT_EQ(browser_.calls[i].internal, expected[i].internal);
    EXPECT_EQ(browser_.calls[i].channel, expected[i].channel);
    EXPECT_EQ(ValueOf(browser_.calls[i]), expected[i].value);
    EXPECT_EQ(browser_.calls[i].ports, 0u);
  }
}

TEST_F(RendererIpcTest, AnInvokeSettlesWithTheReplyOrAnErrorButNeverHangs) {
  // Each answer and how its invoke settles; the last invoke waits.
  const struct {
    const char* channel;
    const char* answer;  // null: the main process drops the reply unrun
    std::string outcome;
  } answers[] = {
      {"answered", "({result: {ok: [1]}})", "answered {\"ok\":[1]}"},
      {"failed", "({error: 'no handler'})", "failed rejected Error: no handler"},
      {"unrecorded", "7", "unrecorded 7"},
      {"dropped", nullptr, std::string("dropped rejected Error: ") + kInvokeNoReplyMessage},
  };
  // The five invokes go out in this order, so replies[i] belongs to the i-th channel. A record
  // with `result` resolves with what it holds, {ok: [1]} for the first; one with `error` rejects
  // with an Error of that text; the bare 7 is neither and is handed on as it is.
  EvalIn(World(kIsolatedWorldId),
         "globalThis.outcomes = [];"
         "for (const channel of ['answered', 'failed', 'unrecorded', 'dropped', 'pending']) {"
         "  ipc.invoke(false, channel, channel).then((v) => outcomes.push(channel + ' ' + JSON.stringify(v)),"
         "      (e) => outcomes.push(`${channel} rejected ${e.constructor.name}: ${e.message}`));"
         "}");
  Flush();
  ASSERT_EQ(browser_.replies.size(), std::size(answers) + 1);
  std::string expected;
  for (size_t i = 0; i < std::size(answers); ++i) {
    expected += (i ? "|" : "") + answers[i].outcome;
    if (!answers[i].answer) {
      // Destroying the callback without running it is how a main process that gives no answer
      // shows itself; the invoke must then reject instead of waiting for good.
      browser_.replies[i].Reset();
      continue;
    }
    v8::Context::Scope scope(World(kIsolatedWorldId));
    ipc::CloneableMessage reply;
    ASSERT_TRUE(binding::SerializeValue(isolate(), EvalIn(World(kIsolatedWorldId), answers[i].answer), &reply));
    std::move(browser_.replies[i]).Run(std::move(reply));
  }
  Flush();
  EXPECT_EQ(InIsolated("outcomes.join('|')"), expected);

  // The third waits until the creation context goes: then it rejects too.
  ipc_->WillReleaseScriptContext(World(kIsolatedWorldId), kIsolatedWorldId);
  Flush();
  // outcomes[4] is `pending`, the one invoke left unanswered so far. It rejects with the same text
  // that later calls on an unbound object throw.
  EXPECT_EQ(InIsolated("outcomes[4]"), "pending rejected Error: " + std::string(kIpcUnboundMessage));
  // The main process's late answer finds nothing to settle.
  {
    v8::Context::Scope scope(World(kIsolatedWorldId));
    ipc::CloneableMessage late;
    ASSERT_TRUE(binding::SerializeValue(isolate(), v8::Null(isolate()), &late));
    std::move(browser_.replies[4]).Run(std::move(late));
  }
  Flush();
  EXPECT_EQ(InIsolated("outcomes.length"), "5");
}

TEST_F(RendererIpcTest, TheFramesEndUnbindsTheObjectAndRejectsItsInvokes) {
  web::Frame& child = frames().CreateChildFrame(top(), nullptr, 2, 2, "child");
  v8::Local<v8::Context> child_main = WorldOf(child, kMainWorldId);
  ipc::PendingRemote<page_ipc::BrowserApi> remote;
  // The child's object gets a pipe of its own, but both receivers feed the same recorder. Its
  // calls therefore add up over the two frames: one from the child, then a second from the top
  // frame after the child is gone.
  ipc::Receiver<page_ipc::BrowserApi> receiver(&browser_, remote.InitWithNewPipeAndPassReceiver());
  gin::Handle<RendererIpc> child_ipc;
  {
    v8::Context::Scope scope(child_main);
    child_ipc = RendererIpc::Create(isolate(), child, child_main, std::move(remote));
    ASSERT_FALSE(child_ipc.IsEmpty());
    SetGlobalIn(child_main, "ipc", child_ipc.ToV8());
  }
  v8::Local<v8::Value> waiting = EvalIn(child_main, "ipc.invoke(false, 'from-child', 1)");
  ASSERT_TRUE(waiting->IsPromise());
  Flush();
  ASSERT_EQ(browser_.calls.size(), 1u);

  frames().DestroyFrame(child);
  EXPECT_FALSE(child_ipc->is_bound());
  // The state is read through the handle to the promise, as no script is run in the destroyed
  // frame. It changes as soon as the promise is rejected, so no Flush is needed before this line.
  EXPECT_EQ(waiting.As<v8::Promise>()->State(), v8::Promise::kRejected);
  EXPECT_TRUE(ipc_->is_bound()) << "the top frame's object is untouched";
  EXPECT_EQ(InIsolated("ipc.send(false, 'still', 1); 'sent'"), "sent");
  Flush();
  EXPECT_EQ(browser_.calls.size(), 2u);
}

TEST_F(RendererIpcTest, AfterTheFrameOrTheCreationContextGoesEveryMethodThrowsAndNothingIsSent) {
  const char* const calls[] = {
      "ipc.send(false, 'c', 1)",   "ipc.sendSync(false, 'c', 1)", "ipc.sendToHost('c', 1)",
      "ipc.invoke(false, 'c', 1)", "ipc.postMessage('c', 1)",
  };
  // Another world's release leaves the object bound.
  v8::Local<v8::Context> main = World(kMainWorldId);
  // Same frame, other world: only the release of the context the object was created in may unbind
  // it.
  ipc_->WillReleaseScriptContext(main, kMainWorldId);
  EXPECT_TRUE(ipc_->is_bound());
  ipc_->WillReleaseScriptContext(World(kIsolatedWorldId), kIsolatedWorldId);
  EXPECT_FALSE(ipc_->is_bound());
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    // All five throw at once, invoke included, which gives no rejected promise here.
    EXPECT_EQ(InIsolated(call), "threw Error: " + std::string(kIpcUnboundMessage));
  }
  Flush();
  EXPECT_TRUE(browser_.calls.empty());
}

TEST_F(RendererIpcTest, AValueThatCannotBeClonedOrABadTransferListSendsNothing) {
  const std::string clone_error = "threw Error: " + std::string(binding::kUncloneableValueMessage);
  const std::string transfer_error = "threw TypeError: " + std::string(kTransferListTypeError);
  // The Symbol row is wrong twice, in its value and in its null transfer list, and expects the
  // clone error: the value is serialized before the list is looked at. An array-like such as
  // {length: 0} does not pass for a list, though an empty array does.
  const struct {
    const char* call;
    std::string result;
  } cases[] = {
      {"ipc.send(false, 'c', () => 1)", clone_error},
      {"ipc.invoke(false, 'c', new WeakMap())", clone_error},
      {"ipc.postMessage('c', Symbol('s'), null)", clone_error},
      {"ipc.postMessage('c', 1, null)", transfer_error},
      {"ipc.postMessage('c', 1, {length: 0})", transfer_error},
      {"ipc.postMessage('c', 1, [{}])", transfer_error},
      {"ipc.postMessage('c', 1, [1])", transfer_error},
      {"ipc.send(false)", "threw TypeError: Missing argument at index 1"},
      {"ipc.send('yes', 'c', 1)", "threw TypeError: Argument at index 0 could not be converted from string"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.call);
    EXPECT_EQ(InIsolated(test.call), test.result);
  }
  Flush();
  EXPECT_TRUE(browser_.calls.empty());
  EXPECT_TRUE(ipc_->is_bound());
}

TEST_F(RendererIpcTest, PostedPortsLeaveThePageOnlyWhenTheWholeListHoldsTransferablePorts) {
  const std::string transfer_error = "threw TypeError: " + std::string(kTransferListTypeError);
  InIsolated("globalThis.c = new MessageChannel(); globalThis.d = new MessageChannel(); d.port1.close();");
  // Each list starts with the good c.port1 and goes wrong at its second entry: a plain object, the
  // same port again, a closed port. The port must stay entangled each time, which holds only if
  // the whole list is checked before any port is taken.
  const char* const refused[] = {
      "ipc.postMessage('c', 1, [c.port1, {}])",
      "ipc.postMessage('c', 1, [c.port1, c.port1])",
      "ipc.postMessage('c', 1, [c.port1, d.port1])",
  };
  for (const char* call : refused) {
    SCOPED_TRACE(call);
    EXPECT_EQ(InIsolated(call), transfer_error);
    EXPECT_TRUE(web::MessagePort::FromValue(EvalIn(World(kIsolatedWorldId), "c.port1"))->IsEntangled());
  }
  Flush();
  EXPECT_TRUE(browser_.calls.empty());

  EXPECT_EQ(InIsolated("ipc.postMessage('both', 'v', [c.port2, c.port1]); 'posted'"), "posted");
  Flush();
  ASSERT_EQ(browser_.calls.size(), 1u);
  EXPECT_EQ(browser_.calls[0].ports, 2u);
  EXPECT_EQ(ValueOf(browser_.calls[0]), "\"v\"");
  // Sent away: the page's objects stay and can be sent no more.
  EXPECT_FALSE(web::MessagePort::FromValue(EvalIn(World(kIsolatedWorldId), "c.port1"))->IsEntangled());
  EXPECT_EQ(InIsolated("ipc.postMessage('again', 1, [c.port1])"), transfer_error);
}

}  // namespace
}  // namespace api
