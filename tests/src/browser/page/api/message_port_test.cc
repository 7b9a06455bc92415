#include "src/common/api/message_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/gin/function_template.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/exit_cleanup_registry.h"
#include "src/binding/structured_clone.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

// A small emitter for the ports' prototype chain: on() and emit() as scripts use them.
constexpr char kEmitterPrototype[] = R"(
  ({
    on(name, listener) { ((this.listeners ??= {})[name] ??= []).push(listener); return this; },
    emit(name, ...values) { for (const l of this.listeners?.[name] ?? []) l.apply(this, values); return true; },
  })
)";

class MessagePortTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    binding::SetEventEmitterPrototype(isolate(), Run(kEmitterPrototype).ToLocalChecked().As<v8::Object>());
    SetGlobal("openChannel", gin::CreateFunctionTemplate(isolate(), base::BindRepeating(&message_port::OpenChannel))
                                 ->GetFunction(context())
                                 .ToLocalChecked());
    Run("globalThis.log = []; globalThis.record = (port, name) => {"
        "  port.on('message', (m) => log.push(`${name}:${JSON.stringify(m.data)}:${m.transferred.length}`));"
        "  port.on('port-closed', () => log.push(`${name}:closed`));"
        "  return port; };");
  }
  void TearDown() override {
    binding::ExitCleanupRegistry::DoCleanup();
    BindingTest::TearDown();
  }

  // Runs this thread's tasks until `condition` holds in script (the ports' sockets are read on it).
  void RunUntil(const std::string& condition) {
    for (int i = 0; i < 2000 && !RunToBool(condition); ++i) {
      base::RunLoop().RunUntilIdle();
      usleep(1000);
    }
    EXPECT_TRUE(RunToBool(condition)) << condition;
  }
  // Lets whatever is on its way arrive.
  void Settle() {
    for (int i = 0; i < 20; ++i) {
      base::RunLoop().RunUntilIdle();
      usleep(1000);
    }
  }

  base::SingleThreadTaskExecutor executor_;
};

TEST_F(MessagePortTest, MessagesBeforeDeliveryBeganArriveInOrderOnceItBegins) {
  Run("const { portA, portB } = openChannel(); globalThis.a = portA; globalThis.b = record(portB, 'b');"
      "a.send(1); a.send('two'); a.send({three: 3}, []);");
  Settle();
  EXPECT_EQ(RunToString("log.join(' ')"), "");
  Run("b.beginDelivery(); b.beginDelivery();");
  RunUntil("log.length === 3");
  EXPECT_EQ(RunToString("log.join(' ')"), R"(b:1:0 b:"two":0 b:{"three":3}:0)");
}

TEST_F(MessagePortTest, TransferListErrorsSendNothingAndChangeNoPort) {
  Run("const one = openChannel(); globalThis.a = one.portA; globalThis.b = record(one.portB, 'b');"
      "b.beginDelivery();"
      "const two = openChannel(); globalThis.p = two.portA; globalThis.q = record(two.portB, 'q');");
  struct Case {
    const char* call;
    std::string error;
  } cases[] = {
      {"a.send()", "TypeError: The message to send is missing."},
      {"a.send(1, 5)", "TypeError: The transfer list must be an array of ports."},
      {"a.send(1, [p, {}])", "TypeError: Port at index 1 is not a valid port"},
      {"a.send(1, [p, openChannel])", "TypeError: Port at index 1 is not a valid port"},
      {"a.send(1, [p, p])", "Error: Port at index 1 is a duplicate."},
      {"a.send(1, [p, a, p])", "Error: Port at index 1 is the port the message is sent on."},
      {"a.send(() => 1, [p])", std::string("Error: ") + binding::kUncloneableValueMessage},
  };
  for (const Case& test : cases) EXPECT_EQ(RunExpectingException(test.call), test.error) << test.call;
  // p is still entangled: it can be sent, and still talks to q.
  Run("a.send('with p', [p]);");
  RunUntil("log.length === 1");
  EXPECT_EQ(RunToString("log.join(' ')"), R"(b:"with p":1)");
  EXPECT_EQ(RunExpectingException("a.send(1, [p])"),
            "Error: Port at index 0 is no longer entangled (already transferred).");
}

TEST_F(MessagePortTest, TransferredPortsArriveNewAndPausedAndKeepTalking) {
  Run("const one = openChannel(); globalThis.a = one.portA; globalThis.b = record(one.portB, 'b');"
      "b.on('message', (m) => { globalThis.got = m.transferred; }); b.beginDelivery();"
      "const two = openChannel(), three = openChannel();"
      "globalThis.far2 = record(two.portB, 'far2'); globalThis.far3 = record(three.portB, 'far3');"
      "far2.beginDelivery(); far3.beginDelivery();"
      "globalThis.old2 = record(two.portA, 'old2');"
      "a.send('ports', [two.portA, three.portA]);");
  RunUntil("globalThis.got !== undefined");
  EXPECT_EQ(RunToString("log.join(' ')"), R"(b:"ports":2)");
  EXPECT_TRUE(RunToBool("got[0] !== old2 && got[0].constructor.name === 'MessagePort'"));
  // The new ports are paused: what the far ends send waits until they begin.
  Run("record(got[0], 'new2'); record(got[1], 'new3'); far2.send('to 2'); got[0].send('from 2');");
  RunUntil("log.length === 2");
  EXPECT_EQ(RunToString("log.join(' ')"), R"(b:"ports":2 far2:"from 2":0)");
  Run("got[0].beginDelivery();");
  RunUntil("log.length === 3");
  EXPECT_EQ(RunToString("log[2]"), R"(new2:"to 2":0)");
  // The transferred object is detached: shutting it down tells only it.
  Run("old2.shutdown(); old2.shutdown();");
  Settle();
  EXPECT_EQ(RunToString("log.filter((l) => l.startsWith('old2')).join(' ')"), "old2:closed");
  EXPECT_EQ(RunToString("log.filter((l) => l.startsWith('far2:closed')).length"), "0");
}

TEST_F(MessagePortTest, ShutdownClosesOnceAndTheOtherEndHearsIt) {
  Run("const { portA, portB } = openChannel(); globalThis.a = record(portA, 'a'); globalThis.b = record(portB, 'b');"
      "b.beginDelivery(); a.shutdown(); a.shutdown(); a.send('ignored'); a.beginDelivery();");
  RunUntil("log.includes('b:closed')");
  Settle();
  EXPECT_EQ(RunToString("log.join(' ')"), "a:closed b:closed");
  // A closed port that was entangled when it closed counts as entangled: it can still be transferred.
  Run("const other = openChannel(); globalThis.c = other.portA; c.send('closed port', [a]);");
}

TEST_F(MessagePortTest, AStartedPortWithoutReferencesKeepsReceiving) {
  Run("(() => { const { portA, portB } = openChannel(); globalThis.a = portA;"
      "  portB.on('message', (m) => log.push(m.data)); portB.beginDelivery(); })();");
  CollectAllGarbage();
  Run("a.send('still here');");
  RunUntil("log.length === 1");
  EXPECT_EQ(RunToString("log[0]"), "still here");
}

}  // namespace
}  // namespace api
