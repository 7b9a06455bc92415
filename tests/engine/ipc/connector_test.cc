/*
 * Runs Connector pairs over real descriptors on one thread and checks what reaches the receiving
 * side: order, held messages, moved ports, large payloads and the report of a broken connection. A
 * descriptor gives up its handle with TakeHandleToEntangle, a Connector takes that handle, and
 * Accept on one Connector surfaces as Accept on the MessageReceiver set on its peer. Delivery
 * needs the thread's task loop, so the tests send first and then run the loop until a Recorder has
 * counted enough messages.
 */
#include "engine/ipc/connector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/message_port_descriptor.h"

namespace ipc {
namespace {

TransferableMessage Text(const std::string& text, std::vector<MessagePortDescriptor> ports = {}) {
  TransferableMessage message;
  message.TakeBytes(std::vector<uint8_t>(text.begin(), text.end()));
  message.sender_token = ProcessSenderToken();
  message.ports = std::move(ports);
  return message;
}

std::string TextOf(const TransferableMessage& message) {
  return std::string(message.encoded_message.begin(), message.encoded_message.end());
}

class Recorder : public Connector::MessageReceiver {
 public:
  // Takes the ports out of the message, because the caller keeps the message itself and its
  // descriptors would otherwise go with it. The return value is a verdict the Connector acts on:
  // false breaks the connection, as the refusal test relies on.
  bool Accept(TransferableMessage& message) override {
    texts.push_back(TextOf(message));
    for (MessagePortDescriptor& port : message.ports) ports.push_back(std::move(port));
    // The comparison is for equality, so the closure runs once, on the message that reaches the
    // target; 0 turns it off and leaves the unset `quit` alone.
    if (quit_after && texts.size() == quit_after) quit.Run();
    return accept;
  }
  std::vector<std::string> texts;
  std::vector<MessagePortDescriptor> ports;
  bool accept = true;
  size_t quit_after = 0;
  base::RepeatingClosure quit;
};

class ConnectorTest : public testing::Test {
 protected:
  ConnectorTest() {
    auto [a, b] = MessagePortDescriptor::CreatePair();
    a_ = std::move(a);
    b_ = std::move(b);
  }

  // Waits for a total, not for further messages: with 1 text recorded and a count of 3, two more
  // end the loop. The early return matters because Accept quits only on the exact count, and a
  // loop started after that moment would not be quit.
  void RunUntil(Recorder& recorder, size_t count) {
    if (recorder.texts.size() >= count) return;
    base::RunLoop run_loop;
    recorder.quit_after = count;
    recorder.quit = run_loop.QuitClosure();
    run_loop.Run();
  }

  base::SingleThreadTaskExecutor executor_;
  MessagePortDescriptor a_;
  MessagePortDescriptor b_;
};

TEST_F(ConnectorTest, APausedConnectorDeliversWhatWaitedInOrderOnResume) {
  Connector sender(a_.TakeHandleToEntangle(), "test");
  Connector receiver(b_.TakeHandleToEntangle(), "test");
  Recorder recorder;
  receiver.set_incoming_receiver(&recorder);
  receiver.PauseIncomingMethodCallProcessing();
  for (const char* text : {"one", "two", "three"}) ASSERT_TRUE(sender.Accept(Text(text)));
  // Spinning the loop, sleeping 50 ms and spinning again gives the messages time to arrive, so an
  // empty recorder shows the pause at work and not mere delay.
  base::RunLoop().RunUntilIdle();
  usleep(50000);
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(recorder.texts.empty());
  receiver.ResumeIncomingMethodCallProcessing();
  RunUntil(recorder, 3);
  EXPECT_EQ(recorder.texts, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(ConnectorTest, AHandleGivenBackKeepsTheMessagesNotYetDelivered) {
  Connector sender(a_.TakeHandleToEntangle(), "test");
  auto first = std::make_unique<Connector>(b_.TakeHandleToEntangle(), "test");
  first->PauseIncomingMethodCallProcessing();
  for (const char* text : {"a", "b", "c"}) ASSERT_TRUE(sender.Accept(Text(text)));
  usleep(50000);
  // The handle returns to the descriptor it came from, which can then give it out again to
  // `second`; what `first` had not delivered must travel with it.
  b_.GiveDisentangledHandle(first->PassHandle());
  first.reset();
  Connector second(b_.TakeHandleToEntangle(), "test");
  Recorder recorder;
  second.set_incoming_receiver(&recorder);
  RunUntil(recorder, 3);
  EXPECT_EQ(recorder.texts, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ConnectorTest, ARefusedOrMalformedMessageBreaksTheConnectionOnce) {
  for (bool malformed : {false, true}) {
    auto [a, b] = MessagePortDescriptor::CreatePair();
    base::ScopedFD raw = a.TakeHandleToEntangle();
    Connector receiver(b.TakeHandleToEntangle(), "test");
    Recorder recorder;
    recorder.accept = malformed;  // a well-formed message is refused; a malformed one never reaches Accept
    receiver.set_incoming_receiver(&recorder);
    int errors = 0;
    base::RunLoop run_loop;
    receiver.set_connection_error_handler(base::BindOnce(
        [](int* errors, base::RepeatingClosure quit) {
          ++*errors;
          quit.Run();
        },
        &errors, run_loop.QuitClosure()));
    if (malformed) {
      Frame frame = EncodeTransferableMessage(Text("x"));
      frame.payload.resize(3);  // cut short
      std::vector<uint8_t> bytes(kFrameHeaderSize);
      // The header states the 3 bytes that really follow, so the frame is whole and the failure
      // comes from decoding its payload, not from missing bytes.
      frame.header.payload_length = 3;
      frame.header.WriteTo(bytes.data());
      bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
      ASSERT_EQ(write(raw.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    } else {
      Connector sender(std::move(raw), "test");
      sender.Accept(Text("refused"));
      sender.Accept(Text("never read"));
      // Runs inside this block while `sender` still holds its end open, so the error comes from
      // the refusal and not from a closed peer.
      run_loop.Run();
      EXPECT_EQ(recorder.texts, std::vector<std::string>{"refused"});
      EXPECT_EQ(errors, 1);
      EXPECT_FALSE(receiver.is_valid());
      continue;
    }
    run_loop.Run();
    // A further spin gives a second error report or a late delivery the chance to show up before
    // the counts are checked.
    base::RunLoop().RunUntilIdle();
    EXPECT_TRUE(recorder.texts.empty());
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(receiver.Accept(Text("after")));
  }
}

TEST_F(ConnectorTest, APortMovedThroughTwoOthersKeepsItsOrder) {
  // The moved pair: `moved_a` stays here, `moved_b` travels over two other ports before it is used.
  auto [moved_a, moved_b] = MessagePortDescriptor::CreatePair();
  auto [hop1_a, hop1_b] = MessagePortDescriptor::CreatePair();
  auto [hop2_a, hop2_b] = MessagePortDescriptor::CreatePair();
  const base::UnguessableToken id = moved_b.id();

  Connector hop1_send(hop1_a.TakeHandleToEntangle(), "hop1");
  Connector hop1_receive(hop1_b.TakeHandleToEntangle(), "hop1");
  Recorder hop1;
  hop1_receive.set_incoming_receiver(&hop1);
  std::vector<MessagePortDescriptor> ports;
  ports.push_back(std::move(moved_b));
  hop1_send.Accept(Text("carry", std::move(ports)));
  RunUntil(hop1, 1);
  ASSERT_EQ(hop1.ports.size(), 1u);

  Connector hop2_send(hop2_a.TakeHandleToEntangle(), "hop2");
  Connector hop2_receive(hop2_b.TakeHandleToEntangle(), "hop2");
  Recorder hop2;
  hop2_receive.set_incoming_receiver(&hop2);
  hop2_send.Accept(Text("carry again", std::move(hop1.ports)));
  RunUntil(hop2, 1);
  ASSERT_EQ(hop2.ports.size(), 1u);
  EXPECT_EQ(hop2.ports[0].id(), id);

  Connector near_end(moved_a.TakeHandleToEntangle(), "moved");
  Connector far_end(hop2.ports[0].TakeHandleToEntangle(), "moved");
  Recorder far;
  far_end.set_incoming_receiver(&far);
  std::vector<std::string> sent;
  // The loop does not run between these sends, so the far end faces a long backlog, and the
  // numbers show at which place an order would break.
  for (int n = 0; n < 1000; ++n) {
    sent.push_back(std::to_string(n));
    near_end.Accept(Text(sent.back()));
  }
  RunUntil(far, 1000);
  EXPECT_EQ(far.texts, sent);
}

TEST_F(ConnectorTest, ThePeersEndIsAConnectionError) {
  Connector receiver(b_.TakeHandleToEntangle(), "test");
  base::RunLoop run_loop;
  receiver.set_connection_error_handler(run_loop.QuitClosure());
  a_.Reset();
  run_loop.Run();
  EXPECT_TRUE(receiver.encountered_error());
}

TEST_F(ConnectorTest, LargeMessagesKeepTheirBytesAndOrderAmongSmallOnesAndWhenSentOn) {
  std::string large(3 * 1024 * 1024 + 11, '\0');
  // The pattern repeats every 23 bytes, which divides no power of two, so a block put at a wrong
  // offset of that kind shows: byte 65536 is 'j' (65536 % 23 = 9), not the 'a' of byte 0.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 23);
  const std::string medium(100 * 1024, 'm');
  Connector sender(a_.TakeHandleToEntangle(), "test");
  Connector receiver(b_.TakeHandleToEntangle(), "test");
  // What the receiver got is sent on as it came, over a second pair.
  auto [c, d] = MessagePortDescriptor::CreatePair();
  Connector forwarder(c.TakeHandleToEntangle(), "test");
  Connector far_end(d.TakeHandleToEntangle(), "test");
  class Forwarder : public Connector::MessageReceiver {
   public:
    explicit Forwarder(Connector* to) : to_(to) {}
    // The second connector's result becomes the verdict for the first, so a failed send onward
    // also breaks the receiving connection; bytes and ports move on together.
    bool Accept(TransferableMessage& message) override { return to_->Accept(std::move(message)); }

   private:
    Connector* const to_;
  } forwarding(&forwarder);
  receiver.set_incoming_receiver(&forwarding);
  Recorder recorder;
  far_end.set_incoming_receiver(&recorder);

  auto [p, q] = MessagePortDescriptor::CreatePair();
  const base::UnguessableToken sent_port = p.id();
  ASSERT_TRUE(sender.Accept(Text(large)));
  ASSERT_TRUE(sender.Accept(Text("small")));
  ASSERT_TRUE(sender.Accept(Text(medium, [&] {
    std::vector<MessagePortDescriptor> ports;
    ports.push_back(std::move(p));
    return ports;
  }())));
  ASSERT_TRUE(sender.Accept(Text(large)));
  RunUntil(recorder, 4);
  ASSERT_EQ(recorder.texts.size(), 4u);
  // Compared inside EXPECT_TRUE because a failed EXPECT_EQ would print both strings, here 3145739
  // bytes each.
  EXPECT_TRUE(recorder.texts[0] == large);
  EXPECT_EQ(recorder.texts[1], "small");
  EXPECT_TRUE(recorder.texts[2] == medium);
  EXPECT_TRUE(recorder.texts[3] == large);
  ASSERT_EQ(recorder.ports.size(), 1u);
  EXPECT_EQ(recorder.ports[0].id(), sent_port);
}

}  // namespace
}  // namespace ipc
