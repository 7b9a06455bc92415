/*
 * Drives a RendererApiHandler through a real pipe, from a remote standing for the main process to
 * the script world of a child frame. A test adds the handler, loads the child, gives the chosen
 * world a hidden IPC object, sends calls and runs the task loop. What arrived is then read back by
 * scripts run in that same world. The handler binds its pipe only once the child has a document
 * element, and it needs the hidden object at the moment of delivery, so the order of loading,
 * installing and flushing decides what each test sees.
 */
#include "src/renderer/renderer_api_handler.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/remote.h"
#include "engine/renderer/web/script_message_codec.h"
#include "src/binding/structured_clone.h"
#include "src/renderer/structured_clone_codec.h"
#include "tests/src/renderer/context_bridge/frame_worlds_test.h"
#include "tests/support/scoped_log_capture.h"

namespace renderer {
namespace {

// The main process's side: a remote on a handler of a child frame that has no document element yet.
class RendererApiHandlerTest : public FrameWorldsTest {
 protected:
  void SetUp() override {
    FrameWorldsTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // code below would use frames that were never set up.
    if (HasFatalFailure()) return;
    child_ = &frames().CreateChildFrame(top(), nullptr, 2, 2, "child");
  }

  // A handler delivering into `world_id` of the child, bound to `remote_` (pending until the document element).
  RendererApiHandler& AddHandler(int world_id) {
    auto handler = std::make_unique<RendererApiHandler>(*child_, world_id);
    // The reference is taken before the move, which leaves `handler` null. The frame owns the
    // handler from then on, so the reference is good only while the child keeps its observer.
    RendererApiHandler& added = *handler;
    child_->AddOwnedObserver(std::move(handler));
    added.BindRendererApi(remote_.BindNewPipeAndPassReceiver());
    return added;
  }

  void LoadChild() { web::LoadHtmlDocument(*child_, net::Url("file:///app/child.html"), "<p>child</p>"); }

  // The hidden IPC object of the child's `world_id`: it records each call as JSON of its four arguments.
  void InstallHiddenObject(int world_id, const char* object_source =
                                             "({received: [], onMessage(...a) { this.received.push("
                                             "JSON.stringify([a[0], a[1], Array.isArray(a[2]) && a[2].length, a[3]]));"
                                             " }})") {
    v8::Local<v8::Context> context = WorldOf(*child_, world_id);
    v8::Local<v8::Value> object = EvalIn(context, object_source);
    ASSERT_TRUE(object->IsObject());
    // ForApi looks the key up by name across the isolate, so this is the same private symbol that
    // other code gets for the same name. Page scripts cannot reach a private property, hence the
    // second, ordinary global `hidden` for the test's own scripts.
    v8::Local<v8::Private> key =
        v8::Private::ForApi(isolate(), v8::String::NewFromUtf8(isolate(), kHiddenIpcObjectKey).ToLocalChecked());
    ASSERT_TRUE(context->Global()->SetPrivate(context, key, object).FromMaybe(false));
    SetGlobalIn(context, "hidden", object);
  }

  // Evaluates `source` and serializes the result. The bytes belong to no context, so they can be
  // delivered into another world. A failure is only an EXPECT, because ASSERT cannot be used in a
  // function that returns a value.
  ipc::CloneableMessage Clone(const char* source) {
    v8::Local<v8::Context> context = World(kMainWorldId);
    v8::Context::Scope scope(context);
    ipc::CloneableMessage message;
    EXPECT_TRUE(binding::SerializeValue(isolate(), EvalIn(context, source), &message));
    return message;
  }

  std::string TextOf(const std::vector<uint8_t>& bytes) {
    v8::Local<v8::Context> context = World(kMainWorldId);
    v8::Context::Scope scope(context);
    return ToUtf8(binding::DeserializeValue(isolate(), bytes));
  }

  std::string Received(int world_id) { return EvalText(WorldOf(*child_, world_id), "hidden.received.join('|')"); }

  // Deliveries and replies are posted tasks, so nothing sent through `remote_` has an effect
  // before this runs. The microtasks those tasks leave behind run after them.
  void Flush() {
    base::RunLoop().RunUntilIdle();
    RunMicrotasks();
  }

  // Declared before `remote_` so that it is destroyed after it: the remote needs the thread's task
  // runner for as long as it is bound.
  base::SingleThreadTaskExecutor executor_;
  web::Frame* child_ = nullptr;
  ipc::Remote<page_ipc::RendererApi> remote_;
};

TEST_F(RendererApiHandlerTest, MessagesSentBeforeTheDocumentElementArriveOnceAfterIt) {
  RendererApiHandler& handler = AddHandler(kIsolatedWorldId);
  remote_->Message(true, "early", Clone("({n: 1})"));
  remote_->ReceivePostMessage("posted", ipc::TransferableMessage{Clone("'value'")});
  Flush();
  // The loop has run with two messages waiting, yet the receiver is still pending, so they stay
  // queued in the pipe.
  EXPECT_FALSE(handler.is_bound());

  LoadChild();
  // Loading binds the receiver, but the queued messages are delivered only by tasks. Installing
  // the object before the next Flush is therefore early enough for them.
  InstallHiddenObject(kIsolatedWorldId);
  EXPECT_TRUE(handler.is_bound());
  Flush();
  remote_->Message(false, "late", Clone("[2]"));
  Flush();
  // The third field is the number of ports. Message passes its arguments through as they are,
  // while a posted value is wrapped in an array and its flag is false: 'value' arrives as
  // ["value"]. Three entries in all show that the early ones were not delivered twice.
  EXPECT_EQ(Received(kIsolatedWorldId),
            "[true,\"early\",0,{\"n\":1}]|[false,\"posted\",0,[\"value\"]]|[false,\"late\",0,[2]]");
}

TEST_F(RendererApiHandlerTest, WithoutIsolationMessagesGoToTheMainWorld) {
  AddHandler(kMainWorldId);
  LoadChild();
  InstallHiddenObject(kMainWorldId);
  remote_->Message(false, "main", Clone("'m'"));
  Flush();
  EXPECT_EQ(Received(kMainWorldId), "[false,\"main\",0,\"m\"]");
  // Delivery into the main world must not create an isolated world as a side effect.
  EXPECT_FALSE(child_->script_contexts().HasContext(kIsolatedWorldId));
}

TEST_F(RendererApiHandlerTest, AMessageThatCannotBeDeliveredIsLostWithOneLineAndTheNextArrives) {
  AddHandler(kMainWorldId);
  LoadChild();
  testing_support::ScopedLogCapture log;
  remote_->Message(false, "before the object", Clone("1"));
  Flush();
  // A page without isolation can make the read of onMessage throw: that message is lost, the renderer lives.
  InstallHiddenObject(kMainWorldId, "({get onMessage() { throw new Error('trap'); }})");
  remote_->Message(false, "trapped", Clone("2"));
  Flush();
  // One line for the message with no object and one for the throwing getter; both causes log the
  // same text.
  ASSERT_EQ(log.messages().size(), 2u);
  for (const auto& message : log.messages()) EXPECT_NE(message.text.find(kNoHiddenIpcObjectLog), std::string::npos);

  InstallHiddenObject(kMainWorldId);
  remote_->Message(false, "after", Clone("3"));
  // This runs before the Flush, so "after" also reaches the replaced function although it was sent
  // earlier. That is why the result holds its bare channel name and not a JSON entry.
  EvalIn(WorldOf(*child_, kMainWorldId), "hidden.onMessage = function (...a) { this.received.push(a[1]); throw 'x'; }");
  remote_->Message(false, "throws", Clone("4"));
  remote_->Message(false, "next", Clone("5"));
  Flush();
  EXPECT_EQ(Received(kMainWorldId), "after|throws|next") << "an onMessage that throws loses nothing after it";
}

TEST_F(RendererApiHandlerTest, AHeapSnapshotGoesIntoTheFileTheMainProcessOpened) {
  AddHandler(kMainWorldId);
  LoadChild();
  std::string path_template = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/renderer_heap_XXXXXX";
  // mkstemp writes the final name over the X's in place, so it needs the string's own writable
  // buffer; `path` then names the real file.
  char* path = path_template.data();
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Empty means that no reply has come, which a plain bool could not tell apart from a reply of
  // false.
  std::optional<bool> written;
  remote_->TakeHeapSnapshot(base::ScopedFD(fd),
                            base::BindOnce([](std::optional<bool>* out, bool ok) { *out = ok; }, &written));
  Flush();
  ASSERT_TRUE(written.has_value());
  EXPECT_TRUE(*written);
  std::string contents;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(path), &contents));
  unlink(path);
  SetGlobalIn(
      World(kMainWorldId), "snapshotText",
      v8::String::NewFromUtf8(isolate(), contents.data(), v8::NewStringType::kNormal, static_cast<int>(contents.size()))
          .ToLocalChecked());
  // JSON.parse throws on truncated text, so this also shows that the whole snapshot was written by
  // the time of the reply.
  EXPECT_EQ(EvalText(World(kMainWorldId),
                     "(() => { const s = JSON.parse(snapshotText); "
                     "return typeof s.snapshot === 'object' && Array.isArray(s.nodes); })()"),
            "true");

  testing_support::ScopedLogCapture log;
  written.reset();
  // An invalid descriptor must still get its reply, with false and a single log line, rather than
  // leave the caller waiting.
  remote_->TakeHeapSnapshot(base::ScopedFD(),
                            base::BindOnce([](std::optional<bool>* out, bool ok) { *out = ok; }, &written));
  Flush();
  EXPECT_EQ(written, std::optional<bool>(false));
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_NE(log.messages()[0].text.find(kNoSnapshotFileLog), std::string::npos);
}

// The main process's end of a port: keeps the bytes of what the page posts on the other end.
class PortEnd : public ipc::Connector::MessageReceiver {
 public:
  // The connector keeps a pointer to this object, so a PortEnd must stay where it was built.
  explicit PortEnd(ipc::MessagePortDescriptor descriptor) : connector_(descriptor.TakeHandleToEntangle(), "test") {
    connector_.set_incoming_receiver(this);
  }
  bool Accept(ipc::TransferableMessage& message) override {
    received.assign(message.encoded_message.begin(), message.encoded_message.end());
    if (quit) quit.Run();
    return true;
  }
  // Runs the loop until Accept is called. Only a message accepted during the wait ends it, so post
  // first and call this before anything else runs the loop.
  void Wait() {
    base::RunLoop run_loop;
    quit = run_loop.QuitClosure();
    run_loop.Run();
  }
  std::vector<uint8_t> received;
  base::RepeatingClosure quit;

 private:
  ipc::Connector connector_;
};

TEST_F(RendererApiHandlerTest, PostedPortsArriveAsPortsOfTheRuntimeWorldInTheOrderSent) {
  // The page's ports post through the runtime's serializer, as the renderer clients install it.
  struct InstalledCodec {
    InstalledCodec() { web::SetScriptMessageCodec(&codec); }
    // Runs before the `codec` member is destroyed, so the global pointer is never left on a dead
    // object.
    ~InstalledCodec() { web::SetScriptMessageCodec(nullptr); }
    StructuredCloneCodec codec;
  } installed;
  AddHandler(kIsolatedWorldId);
  LoadChild();
  // Keeps the arguments themselves, because ports would not survive being turned into JSON.
  InstallHiddenObject(kIsolatedWorldId, "({onMessage(...a) { this.last = a; }})");
  auto [first, first_far] = ipc::MessagePortDescriptor::CreatePair();
  auto [second, second_far] = ipc::MessagePortDescriptor::CreatePair();
  ipc::TransferableMessage message{Clone("'value'")};
  message.ports.push_back(std::move(first_far));
  message.ports.push_back(std::move(second_far));
  remote_->ReceivePostMessage("two", std::move(message));
  Flush();
  v8::Local<v8::Context> world = WorldOf(*child_, kIsolatedWorldId);
  // Each world has its own MessagePort constructor, so instanceof run here holds only for ports
  // wrapped for the isolated world.
  EXPECT_EQ(EvalText(world,
                     "JSON.stringify([hidden.last[0], hidden.last[1], hidden.last[2].length,"
                     " hidden.last[2].every((port) => port instanceof MessagePort), hidden.last[3]])"),
            "[false,\"two\",2,true,[\"value\"]]");
  PortEnd first_end(std::move(first));
  PortEnd second_end(std::move(second));
  // The second port is used first and each is matched with its own far end, so ports delivered in
  // swapped order would leave this wait without its message.
  EvalIn(world, "hidden.last[2][1].postMessage('through the second');");
  second_end.Wait();
  EXPECT_EQ(TextOf(second_end.received), "through the second");
  EvalIn(world, "hidden.last[2][0].postMessage('through the first');");
  first_end.Wait();
  EXPECT_EQ(TextOf(first_end.received), "through the first");
}

}  // namespace
}  // namespace renderer
