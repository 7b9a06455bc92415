/*
 * Starts real worker threads and drives them from the test, which plays the page: it posts
 * messages and gets the worker's messages, errors and stop through PageSide. RecordingClient
 * listens on the other side and logs the notices about the worker's context. The page callbacks
 * store what they get and wake the run loop, and RunUntil then tests its condition again, so a
 * test is a series of acts and waits. The client's log takes a lock because two threads use it;
 * the page's lists take none and rely on being used from the test's thread.
 */
#include "engine/renderer/web/dedicated_worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/renderer/web/worker_context_client.h"
#include "engine/renderer/web/worker_global_scope.h"
#include "node_embedding/node_process.h"
#include "tests/engine/renderer/web/engine_serializer_codec.h"
#include "tests/support/node_test_fixture.h"

namespace web {
namespace {

// Runs `source` in the given context and returns the result as text. A compile error or an
// exception gives "<threw>" and stays in the TryCatch, so a probe leaves no exception pending for
// its caller. It must be called on the thread that is using the isolate.
std::string RunInContext(v8::Local<v8::Context> context, const char* source) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  if (!v8::Script::Compile(context, v8::String::NewFromUtf8(isolate, source).ToLocalChecked()).ToLocal(&script) ||
      !script->Run(context).ToLocal(&result)) {
    return "<threw>";
  }
  v8::String::Utf8Value text(isolate, result);
  // The text is null when the value could not be made a string, and a std::string must not be
  // built from null.
  return *text ? *text : "";
}

// Writes each notice as it comes, from whichever thread, with what the worker's context says at that moment.
class RecordingClient : public WorkerContextClient {
 public:
  void WorkerScriptReadyForEvaluation(v8::Local<v8::Context> context) override {
    const bool is_worker = WorkerGlobalScope::FromContext(context) != nullptr;
    // typeof does not throw for an undeclared name, so `ran` reads "undefined" before the script
    // has run. postMessage being a function shows that the worker's globals are already in place.
    Record("ready " + RunInContext(context, "typeof ran + ' ' + typeof postMessage") +
           (is_worker ? "" : " (not a worker's context)"));
  }
  void WillDestroyWorkerContext(v8::Local<v8::Context> context) override {
    // The sum shows that script can still run at this point; were it barred, the entry would read
    // "<threw>" instead of ending in 2.
    Record("will destroy " + RunInContext(context, "typeof ran + ' ' + (1 + 1)"));
  }

  std::vector<std::string> log() {
    // Returns a copy made under the lock, so the caller can read it while the worker adds entries.
    std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  void Record(std::string entry) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(entry));
  }

  std::mutex mutex_;
  std::vector<std::string> log_;
};

class DedicatedWorkerThreadTest : public testing_support::NodeTest, public DedicatedWorkerThread::PageSide {
 protected:
  std::unique_ptr<DedicatedWorkerThread> StartWorker(const std::string& source, WorkerContextClient* worker_client) {
    // All workers get the id 1, and the callbacks ignore it, because a test has one worker alive
    // at a time. The client is passed as a plain pointer and has to outlive the worker.
    auto worker = std::make_unique<DedicatedWorkerThread>(1, net::Url("file:///worker.js"), source,
                                                          node_embedding::NodePlatform(), worker_client,
                                                          weak_factory_.GetWeakPtr());
    worker->Start();
    return worker;
  }
  std::unique_ptr<DedicatedWorkerThread> StartWorker(const std::string& source) { return StartWorker(source, &client); }

  // Posts the value of `source`, with `ports`.
  void Post(DedicatedWorkerThread& worker, const char* source, std::vector<ipc::MessagePortDescriptor> ports = {}) {
    v8::Local<v8::Value> value;
    // A failed ASSERT leaves only this helper, not the calling test, and then nothing is posted.
    ASSERT_TRUE(Run(source).ToLocal(&value));
    ipc::TransferableMessage message;
    ASSERT_TRUE(codec.Serialize(isolate(), value, &message));
    // The ports travel beside the serialized value, and the worker's script finds them in
    // event.ports.
    message.ports = std::move(ports);
    worker.PostMessageToWorker(std::move(message));
  }

  // Runs the page's tasks until `done` holds; the test's time limit ends a wait that never does.
  void RunUntil(const std::function<bool()>& done) {
    // The condition is tested before the first run because it may hold already. A wake only says
    // that something was reported, so it is tested again after each run, and each pass needs a new
    // RunLoop.
    while (!done()) {
      base::RunLoop run_loop;
      quit_ = run_loop.QuitClosure();
      run_loop.Run();
    }
  }

  // DedicatedWorkerThread::PageSide:
  // Each message is logged as its value, with " +<n> ports" when it carries any (kept in `ports`).
  void DidReceiveMessageFromWorker(int worker_id, ipc::TransferableMessage message) override {
    std::string entry = ToUtf8(codec.Deserialize(isolate(), message));
    if (!message.ports.empty()) entry += " +" + std::to_string(message.ports.size()) + " ports";
    // Keeps the received ports, so that a test can send them back later.
    for (ipc::MessagePortDescriptor& port : message.ports) ports.push_back(std::move(port));
    messages.push_back(std::move(entry));
    Wake();
  }
  void DidReportErrorInWorker(int worker_id, const std::string& message) override {
    errors.push_back(message);
    Wake();
  }
  void DidStopWorker(int worker_id) override {
    stopped = true;
    Wake();
  }

  base::SingleThreadTaskExecutor executor;
  EngineSerializerCodec codec;
  RecordingClient client;
  std::vector<std::string> messages;
  std::vector<ipc::MessagePortDescriptor> ports;
  std::vector<std::string> errors;
  bool stopped = false;

 private:
  void Wake() {
    // The closure is null until the first RunUntil.
    if (quit_) quit_.Run();
  }

  base::RepeatingClosure quit_;
  // Declared last and so destroyed first: the weak pointers are void before the members that the
  // callbacks write to are gone.
  base::WeakPtrFactory<DedicatedWorkerThreadTest> weak_factory_{this};
};

TEST_F(DedicatedWorkerThreadTest, TheClientHearsOfTheContextBeforeTheScriptAndOfItsEndWithScriptAllowed) {
  std::unique_ptr<DedicatedWorkerThread> worker = StartWorker("var ran = true; postMessage('ran');");
  // Waiting for the message makes sure `ran` is set before the stop; the second notice would
  // otherwise not be certain to read "boolean".
  RunUntil([&] { return !messages.empty(); });
  worker->Terminate();
  RunUntil([&] { return stopped; });
  EXPECT_EQ(client.log(), (std::vector<std::string>{"ready undefined function", "will destroy boolean 2"}));
  EXPECT_EQ(messages, std::vector<std::string>{"ran"});
  worker->Join();
}

TEST_F(DedicatedWorkerThreadTest, TerminateEndsAScriptThatNeverReturns) {
  std::unique_ptr<DedicatedWorkerThread> worker = StartWorker("postMessage('busy'); for (;;) {}");
  // The message is posted ahead of the endless loop, so the stop comes once the script is under
  // way.
  RunUntil([&] { return !messages.empty(); });
  worker->Terminate();
  // A second call must change nothing: the log below still holds one notice of each kind.
  worker->Terminate();
  RunUntil([&] { return stopped; });
  EXPECT_EQ(client.log(), (std::vector<std::string>{"ready undefined function", "will destroy undefined 2"}));
  EXPECT_TRUE(errors.empty()) << "a termination is no error: " << errors.front();
}

// An embedder that runs its own environment in the worker's context interrupts the script itself (it stops that
// environment first); terminate() calls its interrupter, once, instead of ending the script directly.
TEST_F(DedicatedWorkerThreadTest, AStopFromThePageGoesThroughTheEmbeddersInterrupter) {
  // Declared ahead of the worker that points to it, so it is destroyed after it.
  struct InterruptingClient : RecordingClient {
    void WorkerScriptReadyForEvaluation(v8::Local<v8::Context> context) override {
      RecordingClient::WorkerScriptReadyForEvaluation(context);
      v8::Isolate* isolate = context->GetIsolate();
      WorkerGlobalScope::FromContext(context)->host()->SetScriptInterrupter([this, isolate] {
        ++interruptions;
        // The interrupter takes the place of the direct stop, so it has to end the script itself;
        // without this call the loop would run on.
        isolate->TerminateExecution();
      });
    }
    // Atomic because the interrupter is set from the worker's side while the stop comes from the
    // page.
    std::atomic<int> interruptions = 0;
  } interrupting;
  std::unique_ptr<DedicatedWorkerThread> worker = StartWorker("postMessage('busy'); for (;;) {}", &interrupting);
  RunUntil([&] { return !messages.empty(); });
  worker->Terminate();
  worker->Terminate();
  RunUntil([&] { return stopped; });
  // Joined before the count is read, so the worker's thread can no longer change anything.
  worker->Join();
  EXPECT_EQ(interrupting.interruptions, 1);
  EXPECT_EQ(interrupting.log(), (std::vector<std::string>{"ready undefined function", "will destroy undefined 2"}));
}

TEST_F(DedicatedWorkerThreadTest, MessagesCrossBothWaysInOrderAsClones) {
  // onmessage was set first and so hears each event before the added listener: the reply to 3 is
  // posted before close() ends the worker. The answer "map 1" shows that a Map arrives as a Map.
  std::unique_ptr<DedicatedWorkerThread> worker = StartWorker(
      "onmessage = (event) => postMessage(event.data instanceof Map ? 'map ' + event.data.get('n') : event.data);"
      "addEventListener('message', (event) => { if (event.data === 3) close(); });");
  Post(*worker, "new Map([['n', 1]])");
  Post(*worker, "2");
  Post(*worker, "3");
  RunUntil([&] { return stopped; });
  EXPECT_EQ(messages, (std::vector<std::string>{"map 1", "2", "3"}));
  EXPECT_EQ(client.log().back(), "will destroy undefined 2") << "close() ends the worker as terminate does";
}

TEST_F(DedicatedWorkerThreadTest, UncaughtExceptionsAndUncloneableMessagesReachThePageAsErrors) {
  std::unique_ptr<DedicatedWorkerThread> worker = StartWorker(
      "onmessage = () => { throw new Error('from a listener'); };"
      "try { postMessage(() => 1); } catch (error) { postMessage(error.message); }"
      "throw new TypeError('from the script');");
  // The handler was set before the script threw, and an uncaught exception does not end the
  // worker, so the message posted next still reaches it and causes the second error. The refused
  // postMessage was caught by the script and comes as a message instead.
  RunUntil([&] { return errors.size() == 1; });
  Post(*worker, "0");
  RunUntil([&] { return errors.size() == 2; });
  EXPECT_EQ(messages, std::vector<std::string>{"() => 1 could not be cloned."}) << "the codec's refusal";
  EXPECT_EQ(errors, (std::vector<std::string>{"TypeError: from the script", "Error: from a listener"}));
}

// The worker's context has message channels on the worker's thread, and ports travel with messages both
// ways: a port the worker sent to the page comes back and still reaches its partner in the worker.
TEST_F(DedicatedWorkerThreadTest, PortsWorkInTheWorkerAndTravelWithItsMessagesBothWays) {
  std::unique_ptr<DedicatedWorkerThread> worker = StartWorker(R"js(
    const { port1, port2 } = new MessageChannel();
    port2.onmessage = (event) => postMessage('port2 heard ' + event.data);
    port1.postMessage('within');
    try { postMessage(1, [{}]); } catch (error) { postMessage(error.message); }
    postMessage('here is port1', [port1]);
    try { port1.postMessage('after it left'); postMessage('a sent port does nothing'); } catch (e) {}
    onmessage = (event) => event.ports.forEach((port) => port.postMessage('back home'));
  )js");
  // "within" is posted first but heard last, because port2's event is delivered only after the
  // script has run to its end.
  RunUntil([&] { return messages.size() == 4; });
  EXPECT_EQ(messages,
            (std::vector<std::string>{"Transfer list element 0 is not a message port", "here is port1 +1 ports",
                                      "a sent port does nothing", "port2 heard within"}));
  ASSERT_EQ(ports.size(), 1u);
  std::vector<ipc::MessagePortDescriptor> returned;
  returned.push_back(std::move(ports.front()));
  // The worker posts through the returned port, and port2, which never left, hears it.
  Post(*worker, "'returning'", std::move(returned));
  RunUntil([&] { return messages.size() == 5; });
  EXPECT_EQ(messages.back(), "port2 heard back home");
  worker->Terminate();
  RunUntil([&] { return stopped; });
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(DedicatedWorkerThreadTest, AWorkerTerminatedAtOnceEndsWithEveryNoticePaired) {
  for (int i = 0; i < 10; ++i) {
    // The loop never ends by itself, so Join returns only if the stop takes hold at whatever point
    // the start has reached; the ten rounds give that point a chance to vary.
    std::unique_ptr<DedicatedWorkerThread> worker = StartWorker("for (;;) {}");
    worker->Terminate();
    worker->Join();
  }
  std::vector<std::string> log = client.log();
  // The counts may be below ten, since a worker stopped before its context was announced adds
  // neither notice; they only have to be equal.
  size_t ready = 0;
  size_t ends = 0;
  for (const std::string& entry : log) (entry.starts_with("ready") ? ready : ends)++;
  EXPECT_EQ(ready, ends) << "a context the client heard of ends with a notice, and only such a context";
}

}  // namespace
}  // namespace web
