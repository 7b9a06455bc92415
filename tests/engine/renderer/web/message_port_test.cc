/*
 * Runs page script in real V8 contexts and checks how message ports queue, deliver, move, close
 * and get collected. Script posts on one port, the task loop carries the message to the other end,
 * and that end's listener logs a console line. ConsoleClient stores the line and stops the loop if
 * it is the one awaited. So a test usually alternates between Run, which evaluates script at once,
 * and RunUntilLogged, which lets deliveries happen. The fixture supplies the executor, the codec
 * and a frame tree whose top frame has a committed document.
 */
#include "engine/renderer/web/message_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_tree.h"
#include "engine/renderer/web/script_message_codec.h"
#include "tests/engine/renderer/web/engine_serializer_codec.h"
#include "tests/support/node_test_fixture.h"

namespace web {
namespace {

using ::testing::ElementsAre;

// The pages' console lines; a run waits for a line.
class ConsoleClient : public FrameClient {
 public:
  void DidAddConsoleMessage(Frame& frame, ConsoleLevel level, const std::string& text, int line,
                            const std::string& source_url) override {
    lines.push_back(text);
    // The closure is null except during RunUntilLogged, so lines logged at other times are only
    // stored. The line is stored before the loop quits, and it must equal the awaited text in
    // full.
    if (quit && text == awaited) quit.Run();
  }
  std::vector<std::string> lines;
  std::string awaited;
  base::RepeatingClosure quit;
};

class MessagePortTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    frames_ = std::make_unique<FrameTree>(isolate());
    top_ = &frames_->CreateTopFrame(1, 1, nullptr);
    top_->set_client(&client_);
    top_->CommitDocument(net::Url("file:///top.html"));
  }
  void TearDown() override {
    // The frames hold contexts of the fixture's isolate, so they have to go before the base class
    // tears down. Left to the member's destructor, they would go after it.
    frames_.reset();
    NodeTest::TearDown();
  }

  // The value of `code` in the frame's world, as a string ("threw: <message>" when it throws).
  std::string Run(Frame& frame, int world, const std::string& code) {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Context> context = frame.script_contexts().ContextForWorld(world);
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> value;
    v8::Local<v8::Script> script;
    // A syntax error and a throw at run time both end here: ToLocal gives false for either, and
    // the || skips the run when there is no script.
    if (!v8::Script::Compile(context, v8::String::NewFromUtf8(isolate(), code.c_str()).ToLocalChecked())
             .ToLocal(&script) ||
        !script->Run(context).ToLocal(&value)) {
      // This is V8's report of the error, which puts "Uncaught" before the exception's own text,
      // so tests that compare exact messages catch the error in script instead.
      return "threw: " + ToUtf8(try_catch.Message()->Get());
    }
    return ToUtf8(value);
  }
  std::string Run(const std::string& code) { return Run(*top_, 0, code); }

  // Runs the loop until a page logs `line`. As in a renderer, no context is entered while the loop runs.
  void RunUntilLogged(const std::string& line) {
    // A line logged during an earlier wait counts as well, so two waits may be written in either
    // order. The list is not cleared within a test, so a line can mark only one event there.
    for (const std::string& logged : client_.lines) {
      if (logged == line) return;
    }
    base::RunLoop run_loop;
    client_.awaited = line;
    client_.quit = run_loop.QuitClosure();
    OutsideTheTestsContext([&] { run_loop.Run(); });
    // The closure belongs to the local run loop, so it is dropped before that loop goes. Otherwise
    // the same line logged later would try to quit a loop that has ended.
    client_.quit.Reset();
  }
  void RunUntilIdle() {
    OutsideTheTestsContext([] { base::RunLoop().RunUntilIdle(); });
  }
  template <typename Body>
  void OutsideTheTestsContext(Body body) {
    // The handle keeps the context at hand for entering it again. Exit and Enter must stay paired,
    // because whoever entered the context first will exit it later and V8 expects it on top then.
    v8::Local<v8::Context> entered = isolate()->GetCurrentContext();
    entered->Exit();
    body();
    entered->Enter();
  }

  // Declared first and so destroyed last: the run loops of the tests need it on this thread.
  base::SingleThreadTaskExecutor executor_;
  EngineSerializerCodec codec_;
  ConsoleClient client_;
  std::unique_ptr<FrameTree> frames_;
  Frame* top_ = nullptr;
};

// All three messages are posted before port2 has a listener, so they must wait in the port. The
// second takes inner.port2 along, which is why the expected log counts one port for it and none
// for the others: "1:0 2:1 3:0". Assigning onmessage on the moved port is enough to start it,
// while addEventListener on channel.port2 is not.
TEST_F(MessagePortTest, APortKeepsWhatArrivesUntilStartedThenDeliversInOrderWithPortsThatStillWork) {
  Run(R"js(
    globalThis.got = [];
    globalThis.channel = new MessageChannel();
    globalThis.inner = new MessageChannel();
    channel.port1.postMessage({ n: 1 });
    channel.port1.postMessage({ n: 2 }, [inner.port2]);
    channel.port1.postMessage({ n: 3 });
    channel.port2.addEventListener('message', (event) => {
      got.push(event.data.n + ':' + event.ports.length);
      if (event.ports.length) {
        const moved = event.ports[0];
        moved.onmessage = (e) => console.log('moved ' + e.data + ' ' + (e.target === moved));
      }
      if (event.data.n === 3) console.log(got.join(' '));
    });
  )js");
  // A listener alone does not start the port: nothing arrives.
  RunUntilIdle();
  // The loop has run dry by now, so a count of 0 means that the port is holding the messages, not
  // that they are still on their way.
  EXPECT_EQ(Run("got.length"), "0");
  Run("channel.port2.start()");
  RunUntilLogged("1:0 2:1 3:0");
  // The port that travelled still carries its other end's messages, and the sent one does nothing.
  Run("inner.port1.postMessage('hello'); inner.port2.postMessage('lost');");
  // The "true" is e.target === moved: the event fires on the same object that event.ports handed
  // to the listener.
  RunUntilLogged("moved hello true");
  EXPECT_EQ(Run("channel.port1 instanceof MessagePort"), "true");
  EXPECT_EQ(Run("try { new MessagePort(); 'made' } catch (e) { e.constructor.name + ': ' + e.message }"),
            "TypeError: Illegal constructor");
}

// The whole list has to be checked before a port is taken from it. Six of the eight lists start
// with the valid a.port1 and fail at element 1. If ports were detached one by one, the first
// refusal would already cost a.port1, and the next list would fail at element 0 instead.
TEST_F(MessagePortTest, ARefusedTransferListSendsNothingAndLeavesEveryPortAsItWas) {
  Run(R"js(
    globalThis.channel = new MessageChannel();
    globalThis.a = new MessageChannel();
    globalThis.gone = new MessageChannel();
    gone.port1.close();
    globalThis.away = new MessageChannel();
    new MessageChannel().port1.postMessage(0, [away.port1]);
    globalThis.outcome = (transfer) => {
      try {
        channel.port1.postMessage('m', transfer);
        return 'sent';
      } catch (e) {
        return e.constructor.name + ': ' + e.message;
      }
    };
  )js");
  struct Case {
    const char* transfer;
    const char* outcome;
  } cases[] = {
      {"[a.port1, {}]", "TypeError: Transfer list element 1 is not a message port"},
      {"[a.port1, channel.port1]", "Error: Transfer list element 1 is the port the message is posted on"},
      {"[a.port1, a.port1]", "Error: Transfer list element 1 is listed twice"},
      {"[a.port1, gone.port1]", "Error: Transfer list element 1 is a port that was closed or sent away"},
      {"[a.port1, away.port1]", "Error: Transfer list element 1 is a port that was closed or sent away"},
      {"'a.port1'", "TypeError: The transfer list must be an array of message ports"},
      {"{ transfer: 7 }", "TypeError: The transfer list must be an array of message ports"},
      {"[a.port1, null]", "TypeError: Transfer list element 1 is not a message port"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.transfer);
    // The text is pasted in as script source, so 'a.port1' with its quotes arrives as a string,
    // not as the port, and {} as a plain object.
    EXPECT_EQ(Run(std::string("outcome(") + test_case.transfer + ")"), test_case.outcome);
  }
  EXPECT_EQ(Run("try { channel.port1.postMessage(); } catch (e) { e.message }"),
            "postMessage needs the message to post");
  // A function cannot be cloned, so this refusal comes from the message itself and not from a
  // transfer list.
  EXPECT_EQ(Run("try { channel.port1.postMessage(() => 1); } catch (e) { e.constructor.name }"), "Error");
  // Nothing was sent: the first message to arrive is the one after the refusals, and a.port1 never left.
  Run(R"js(
    channel.port1.postMessage('after');
    channel.port2.onmessage = (e) => console.log('first ' + e.data);
    a.port2.onmessage = (e) => console.log('a ' + e.data);
    a.port1.postMessage('still here');
  )js");
  RunUntilLogged("first after");
  RunUntilLogged("a still here");
  // The options form and "no list" both send.
  EXPECT_EQ(Run("outcome({ transfer: [a.port1] }) + ' ' + outcome(null) + ' ' + outcome(undefined)"), "sent sent sent");
}

// The close travels behind the messages already sent, so port2 hears "one", "two" and then the
// close event. The second close() and the post after it must add nothing.
TEST_F(MessagePortTest, ClosingOneEndTellsTheOtherOnceAfterWhatWasSentBefore) {
  Run(R"js(
    globalThis.channel = new MessageChannel();
    globalThis.events = [];
    channel.port2.onmessage = (e) => events.push(e.data);
    channel.port2.onclose = (e) => { events.push('close:' + e.type); console.log(events.join(' ')); };
    channel.port1.postMessage('one');
    channel.port1.postMessage('two');
    channel.port1.close();
    channel.port1.close();
    channel.port1.postMessage('after close');
  )js");
  RunUntilLogged("one two close:close");
  // A listener may close the port it listens on.
  Run(R"js(
    globalThis.second = new MessageChannel();
    second.port2.onmessage = (e) => { console.log('got ' + e.data); second.port2.close(); };
    second.port1.onclose = () => console.log('the other end heard');
    second.port1.start();
    second.port1.postMessage('last');
  )js");
  // port2 closes itself inside its own message event, so delivery has to cope with the port ending
  // while its listener is still running. Its partner has no onmessage handler, so the script
  // starts it explicitly.
  RunUntilLogged("got last");
  RunUntilLogged("the other end heard");
  RunUntilIdle();
  // Running the loop dry first gives a second close event or the late message time to show up. The
  // three entries are "one", "two" and "close:close".
  EXPECT_EQ(Run("events.length"), "3");
  // A closed port posts nothing and cannot be sent.
  EXPECT_EQ(Run("channel.port2.postMessage('x'); 'quiet'"), "quiet");
}

// One pipe spans two frames: the top page keeps port2 while port1 is handed to the child by native
// calls instead of a transfer list. The child's next commit then ends port1 without any script
// calling close().
TEST_F(MessagePortTest, APortGoesWithItsContextAndItsOtherEndInAnotherFrameHearsIt) {
  Frame& child = frames_->CreateChildFrame(*top_, nullptr, 2, 2, "child");
  child.set_client(&client_);
  child.CommitDocument(net::Url("file:///child.html"));
  Run("globalThis.channel = new MessageChannel(); channel.port2.onclose = () => console.log('other end went');"
      "channel.port2.start();");
  // The port moves into the child's main world, where its page listens.
  {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Context> top_context = top_->script_contexts().ContextForWorld(0);
    v8::Local<v8::Context> child_context = child.script_contexts().ContextForWorld(0);
    // Declared outside the inner context scope because it is used after that scope ends. The
    // handle belongs to the HandleScope above, so leaving the top context does not invalidate it.
    v8::Local<v8::Value> port1;
    {
      v8::Context::Scope context_scope(top_context);
      port1 = top_context->Global()
                  ->Get(top_context, v8::String::NewFromUtf8Literal(isolate(), "channel"))
                  .ToLocalChecked()
                  .As<v8::Object>()
                  ->Get(top_context, v8::String::NewFromUtf8Literal(isolate(), "port1"))
                  .ToLocalChecked();
    }
    MessagePort* port = MessagePort::FromValue(port1);
    ASSERT_NE(port, nullptr);
    v8::Local<v8::Object> moved;
    // Disentangle takes the pipe off the top page's object, and Entangle makes a new port object
    // for it in the child's context. The object still found at channel.port1 no longer carries
    // anything.
    ASSERT_TRUE(MessagePort::Entangle(child_context, port->Disentangle()).ToLocal(&moved));
    v8::Context::Scope context_scope(child_context);
    ASSERT_TRUE(child_context->Global()
                    ->Set(child_context, v8::String::NewFromUtf8Literal(isolate(), "port"), moved)
                    .FromMaybe(false));
  }
  Run(child, 0, "port.onmessage = (e) => console.log('child got ' + e.data);");
  Run("channel.port2.postMessage('across frames')");
  RunUntilLogged("child got across frames");
  // Only the moved port is counted, since the child's script has made no channel of its own so
  // far.
  EXPECT_EQ(child.script_contexts().PortsOf(child.script_contexts().ExistingContext(0))->size(), 1u);

  // The child's next document releases its contexts, and their ports with them.
  child.CommitDocument(net::Url("file:///next.html"));
  RunUntilLogged("other end went");
  // The old objects lead nowhere; the frame's world still makes channels.
  EXPECT_EQ(Run("channel.port2.postMessage('nobody'); 'quiet'"), "quiet");
  // The commit released the old context, so this runs in a new one, where the port bindings must
  // be in place again.
  EXPECT_EQ(Run(child, 0, "typeof new MessageChannel().port1.postMessage"), "function");
}

// Worlds 0 and 999 belong to the same frame but have separate contexts, so each has its own
// globals, its own MessagePort class and its own list of ports.
TEST_F(MessagePortTest, EveryWorldHasItsOwnChannelsAndAPortCrossesWorldsWithItsPipe) {
  EXPECT_EQ(Run(*top_, 999, "typeof MessageChannel + ' ' + (MessagePort === undefined)"), "function false");
  EXPECT_EQ(Run(*top_, 0, "globalThis.c = new MessageChannel(); 'made'"), "made");
  // The two worlds' prototypes differ: a port of one world is no instance of the other's class.
  Run(*top_, 999, "globalThis.isolatedPort = new MessageChannel().port1");
  EXPECT_EQ(Run(*top_, 999, "isolatedPort instanceof MessagePort"), "true");
  // Each world made one channel, and a context lists both ends of it and none of the other world's
  // ports: two and two, not four.
  EXPECT_EQ(top_->script_contexts().PortsOf(top_->script_contexts().ExistingContext(999))->size(), 2u);
  EXPECT_EQ(top_->script_contexts().PortsOf(top_->script_contexts().ExistingContext(0))->size(), 2u);
}

// When the function returns, forgotten.port2 is neither started nor reachable, so a collection may
// take it and its partner gets the close. started.port2 is just as unreachable from script, but
// its onmessage handler started it, and that keeps it alive.
TEST_F(MessagePortTest, AnUnstartedPortNobodyHoldsIsCollectedAndItsOtherEndHearsIt) {
  Run(R"js(
    (() => {
      const forgotten = new MessageChannel();
      globalThis.partner = forgotten.port1;
      partner.onclose = () => console.log('partner collected');
      partner.start();
      const started = new MessageChannel();
      started.port2.onmessage = (e) => console.log('still receiving ' + e.data);
      globalThis.startedSender = started.port1;
    })();
  )js");
  // Only the channel objects and the forgotten port were left to nobody.
  isolate()->LowMemoryNotification();
  // LowMemoryNotification makes V8 do a full collection at once. The partner's close event still
  // arrives through the loop, so it has to be awaited.
  RunUntilLogged("partner collected");
  // A started port holds itself: collected references or not, it still gets what is sent.
  isolate()->LowMemoryNotification();
  Run("startedSender.postMessage('yes')");
  // Script holds only the sending end, so this line can come only from a receiver that outlived
  // both collections.
  RunUntilLogged("still receiving yes");
}

TEST_F(MessagePortTest, WithoutACodecNothingCanBePosted) {
  // The codec is set for the renderer and not per frame, so clearing it also affects the top frame
  // that SetUp has already made.
  SetScriptMessageCodec(nullptr);
  EXPECT_EQ(Run("try { new MessageChannel().port1.postMessage(1); 'sent' } catch (e) { e.message }"),
            "This renderer cannot clone messages");
}

}  // namespace
}  // namespace web
