// The answer of an invoke or a synchronous page message: exactly one, from the script or as an error record.

#include "src/browser/page/api/ipc_reply_channel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "src/binding/structured_clone.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

class IpcReplyChannelTest : public testing_support::BindingTest {
 protected:
  // A callback that keeps every answer it is given, as JSON.
  IpcReplyChannel::ReplyCallback Recorder() {
    // The callback writes through a pointer to the fixture's list, so several recorders in one
    // test append to the same list in the order they are run.
    return base::BindOnce([](std::vector<std::string>* answers, v8::Isolate* isolate,
                             ipc::CloneableMessage message) { answers->push_back(Read(isolate, message)); },
                          &answers_, isolate());
  }

  static std::string Read(v8::Isolate* isolate, const ipc::CloneableMessage& message) {
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    std::optional<v8::Context::Scope> own_scope;
    // An error answer may arrive while no context is entered, and parsing and JSON need one. A
    // fresh context is then entered, and the optional scope leaves it again on return.
    if (context.IsEmpty()) {
      context = v8::Context::New(isolate);
      own_scope.emplace(context);
    }
    v8::Local<v8::Value> value = binding::DeserializeValue(isolate, message);
    v8::Local<v8::String> json;
    if (!v8::JSON::Stringify(context, value).ToLocal(&json)) return "(unreadable)";
    v8::String::Utf8Value text(isolate, json);
    // Built with the explicit length, so a NUL inside the text would not cut the answer short.
    return std::string(*text, text.length());
  }

  // Makes a channel reachable from scripts as `channel`.
  IpcReplyChannel* MakeChannel() {
    auto [object, channel] = IpcReplyChannel::Create(isolate(), Recorder());
    EXPECT_NE(channel, nullptr);
    // The global also keeps the object reachable, so garbage collection does not take the channel
    // while a test uses the returned pointer.
    SetGlobal("channel", object);
    return channel;
  }

  base::SingleThreadTaskExecutor executor_;
  std::vector<std::string> answers_;
};

TEST_F(IpcReplyChannelTest, OnlyTheFirstReplyThatClonesIsSent) {
  IpcReplyChannel* channel = MakeChannel();
  // Functions and symbols cannot be cloned. Such a reply returns false without throwing and does
  // not use up the answer, so the object sent afterwards still goes out.
  EXPECT_EQ(RunToString("String(channel.sendReply(() => 1))"), "false");
  EXPECT_EQ(RunToString("String(channel.sendReply(Symbol('s')))"), "false");
  EXPECT_FALSE(channel->answered());
  EXPECT_TRUE(answers_.empty());
  EXPECT_TRUE(RunToBool("channel.sendReply({ value: [1, 'two'] })"));
  EXPECT_TRUE(channel->answered());
  EXPECT_FALSE(RunToBool("channel.sendReply('again')"));
  // An error after a successful reply is dropped: the list below still holds one entry.
  channel->ReplyWithError(kNeverAnsweredError);
  EXPECT_EQ(answers_, (std::vector<std::string>{R"({"value":[1,"two"]})"}));
}

TEST_F(IpcReplyChannelTest, AChannelCollectedUnansweredAnswersOnceWithTheNeverAnsweredError) {
  {
    // The inner scope releases the handle to the new object, and no global refers to it; otherwise
    // the collection below could not take it.
    v8::HandleScope scope(isolate());
    ASSERT_NE(IpcReplyChannel::Create(isolate(), Recorder()).second, nullptr);
  }
  CollectAllGarbage();
  // The answer leaves from a task of its own.
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(answers_, (std::vector<std::string>{R"({"error":"Reply was never sent"})"}));
}

TEST_F(IpcReplyChannelTest, ErrorAnswersNeedNoScriptContext) {
  IpcReplyChannel* channel = MakeChannel();
  {
    v8::Local<v8::Context> entered = context();
    // With the context left, the isolate has no current one, so both error paths have to build
    // their answers without it.
    entered->Exit();
    channel->ReplyWithError(kPageGoneError);
    IpcReplyChannel::AnswerWithError(isolate(), Recorder(), kNeverAnsweredError);
    // Entered again before the block ends, since the script run below needs it.
    entered->Enter();
  }
  // An error counts as the answer too, so a later reply from the script is refused.
  EXPECT_FALSE(RunToBool("channel.sendReply(1)"));
  EXPECT_EQ(answers_, (std::vector<std::string>{R"({"error":"The page has been closed."})",
                                                R"({"error":"Reply was never sent"})"}));
}

TEST_F(IpcReplyChannelTest, TheReplyMethodChecksItsReceiver) {
  MakeChannel();
  EXPECT_EQ(RunToString("typeof channel.sendReply"), "function");
  // A plain object as receiver makes the method throw, and the real channel's answer is not spent
  // by it.
  EXPECT_NE(RunExpectingException("channel.sendReply.call({}, 1)"), "");
  EXPECT_TRUE(answers_.empty());
}

}  // namespace
}  // namespace api
