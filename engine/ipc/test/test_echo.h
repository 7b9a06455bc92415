/*
 * Declares two message interfaces with their sending proxies, and TestEchoImpl, which serves the
 * larger one. A call on a Proxy is posted as a message naming the interface method, and
 * TestEchoImpl carries it out and answers through the reply callback. Several replies run before
 * the method returns, while Drain and SendNumbered keep theirs until the data or the messages have
 * come in. SendNumbered works on the port end that MakePort kept, so MakePort has to be called
 * first. Listeners, held replies and ports stay in members until the TestEchoImpl is destroyed.
 */
#pragma once

// Interfaces that the channel tests send between processes, and an implementation for the serving side: the
// engine's own tests serve it from small peer programs, and a test build's utility children serve it too, so
// that scripts of the test-only module can drive a real child of the executable. Test code only.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/ipc/cloneable_message.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_transport.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/transferable_message.h"

namespace ipc {

// The reverse direction of TestEcho: whoever calls Subscribe serves this interface, and
// TestEchoImpl calls it through a Remote.
class TestListener {
 public:
  class Proxy;
  virtual ~TestListener() = default;
  virtual void OnEvent(std::string text) = 0;
  using Methods = MethodList<&TestListener::OnEvent>;
};

class TestListener::Proxy : public InterfaceProxy<TestListener> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void OnEvent(std::string text) override { Post(&TestListener::OnEvent, std::move(text)); }
};

class TestEcho {
 public:
  class Proxy;
  static constexpr char kName[] = "test.Echo";
  virtual ~TestEcho() = default;
  virtual void Say(std::string text) = 0;
  virtual void Ask(std::string text, base::OnceCallback<void(std::string)> reply) = 0;
  // Never answered: the responder is dropped.
  virtual void Drop(base::OnceCallback<void(int32_t)> reply) = 0;
  // Kept, unanswered, while the serving side lives.
  virtual void Hold(base::OnceCallback<void(int32_t)> reply) = 0;
  // The listener hears `count` numbered events.
  virtual void Subscribe(PendingRemote<TestListener> listener, int32_t count) = 0;
  virtual void WriteTo(base::ScopedFD file, std::string text) = 0;
  virtual void Bytes(std::vector<uint8_t> bytes, base::OnceCallback<void(std::vector<uint8_t>)> reply) = 0;
  // Makes a port pair, keeps one end and hands out the other.
  virtual void MakePort(base::OnceCallback<void(MessagePortDescriptor)> reply) = 0;
  // Sends `count` numbered messages on the kept end; answers with what came back on it.
  virtual void SendNumbered(int32_t count, base::OnceCallback<void(std::vector<std::string>)> reply) = 0;
  // Echoes every message that arrives on `port` back on it, as the text "echo " and the message's bytes.
  virtual void EchoOn(MessagePortDescriptor port) = 0;
  // Sends every message that arrives on `port` back on it unchanged, the ports it carries included.
  virtual void ReturnOn(MessagePortDescriptor port) = 0;
  // Reads the pipe to its end; answers with every byte.
  virtual void Drain(DataPipeConsumerHandle pipe, base::OnceCallback<void(std::vector<uint8_t>)> reply) = 0;
  // Answers with the clone it was given.
  virtual void EchoClone(CloneableMessage message, base::OnceCallback<void(CloneableMessage)> reply) = 0;
  // Answers which process the serving side believes it is ("main", "renderer", "utility", ...).
  virtual void QueryProcessType(base::OnceCallback<void(std::string)> reply) = 0;
  // Writes `text` and a new line to standard output.
  virtual void Print(std::string text) = 0;
  // Ends the serving process at once with `code`, or by abort() when `code` is negative.
  virtual void Exit(int32_t code) = 0;
  // Serves `receiver` too, for as long as the serving side lives.
  virtual void Adopt(PendingReceiver<TestEcho> receiver) = 0;
  using Methods = MethodList<&TestEcho::Say, &TestEcho::Ask, &TestEcho::Drop, &TestEcho::Hold, &TestEcho::Subscribe,
                             &TestEcho::WriteTo, &TestEcho::Bytes, &TestEcho::MakePort, &TestEcho::SendNumbered,
                             &TestEcho::EchoOn, &TestEcho::ReturnOn, &TestEcho::Drain, &TestEcho::EchoClone,
                             &TestEcho::QueryProcessType, &TestEcho::Print, &TestEcho::Exit, &TestEcho::Adopt>;
};

// Each override posts the pointer of the interface method it overrides, with the arguments in that
// method's order. Replies, ports, pipes and descriptors are moved, so the caller has given them up
// once the call returns.
class TestEcho::Proxy : public InterfaceProxy<TestEcho> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Say(std::string text) override { Post(&TestEcho::Say, std::move(text)); }
  void Ask(std::string text, base::OnceCallback<void(std::string)> reply) override {
    Post(&TestEcho::Ask, std::move(text), std::move(reply));
  }
  void Drop(base::OnceCallback<void(int32_t)> reply) override { Post(&TestEcho::Drop, std::move(reply)); }
  void Hold(base::OnceCallback<void(int32_t)> reply) override { Post(&TestEcho::Hold, std::move(reply)); }
  void Subscribe(PendingRemote<TestListener> listener, int32_t count) override {
    Post(&TestEcho::Subscribe, std::move(listener), count);
  }
  void WriteTo(base::ScopedFD file, std::string text) override {
    Post(&TestEcho::WriteTo, std::move(file), std::move(text));
  }
  void Bytes(std::vector<uint8_t> bytes, base::OnceCallback<void(std::vector<uint8_t>)> reply) override {
    Post(&TestEcho::Bytes, std::move(bytes), std::move(reply));
  }
  void MakePort(base::OnceCallback<void(MessagePortDescriptor)> reply) override {
    Post(&TestEcho::MakePort, std::move(reply));
  }
  void SendNumbered(int32_t count, base::OnceCallback<void(std::vector<std::string>)> reply) override {
    Post(&TestEcho::SendNumbered, count, std::move(reply));
  }
  void EchoOn(MessagePortDescriptor port) override { Post(&TestEcho::EchoOn, std::move(port)); }
  void ReturnOn(MessagePortDescriptor port) override { Post(&TestEcho::ReturnOn, std::move(port)); }
  void Drain(DataPipeConsumerHandle pipe, base::OnceCallback<void(std::vector<uint8_t>)> reply) override {
    Post(&TestEcho::Drain, std::move(pipe), std::move(reply));
  }
  void EchoClone(CloneableMessage message, base::OnceCallback<void(CloneableMessage)> reply) override {
    Post(&TestEcho::EchoClone, std::move(message), std::move(reply));
  }
  void QueryProcessType(base::OnceCallback<void(std::string)> reply) override {
    Post(&TestEcho::QueryProcessType, std::move(reply));
  }
  void Print(std::string text) override { Post(&TestEcho::Print, std::move(text)); }
  void Exit(int32_t code) override { Post(&TestEcho::Exit, code); }
  void Adopt(PendingReceiver<TestEcho> receiver) override { Post(&TestEcho::Adopt, std::move(receiver)); }
};

class TestEchoImpl : public TestEcho {
 public:
  // `process_type` answers QueryProcessType; without one the answer is "unknown".
  explicit TestEchoImpl(base::RepeatingCallback<std::string()> process_type = {})
      : process_type_(std::move(process_type)) {}

  void Say(std::string text) override { said.push_back(std::move(text)); }
  void Ask(std::string text, base::OnceCallback<void(std::string)> reply) override {
    std::move(reply).Run("re:" + text);
  }
  // The unnamed parameter is destroyed when the call ends, which is what drops the responder
  // without an answer.
  void Drop(base::OnceCallback<void(int32_t)>) override {}
  void Hold(base::OnceCallback<void(int32_t)> reply) override { held.push_back(std::move(reply)); }
  void Subscribe(PendingRemote<TestListener> listener, int32_t count) override {
    // The Remote is kept after the events are sent, so the end of this call does not close the
    // listener's pipe.
    listeners.push_back(std::make_unique<Remote<TestListener>>(std::move(listener)));
    // Numbered from 1: a count of 3 sends "event 1" to "event 3". A count of zero or less sends
    // nothing, yet the listener stays in `listeners`.
    for (int32_t i = 1; i <= count; ++i) (*listeners.back())->OnEvent("event " + std::to_string(i));
  }
  void WriteTo(base::ScopedFD file, std::string text) override {
    // One write() only: a short write counts as a failure just as -1 does. The size is cast to the
    // signed type so that -1 compares as a negative number.
    if (write(file.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      said.push_back("write failed");
  }
  void Bytes(std::vector<uint8_t> bytes, base::OnceCallback<void(std::vector<uint8_t>)> reply) override {
    std::move(reply).Run(std::move(bytes));
  }
  void MakePort(base::OnceCallback<void(MessagePortDescriptor)> reply) override {
    auto [kept, given] = MessagePortDescriptor::CreatePair();
    // A second call replaces the earlier Connector, so SendNumbered then uses the newest pair. The
    // receiver is set before the other end is given away, ready for the first message.
    kept_ = std::make_unique<Connector>(kept.TakeHandleToEntangle(), "kept");
    kept_->set_incoming_receiver(&kept_receiver_);
    std::move(reply).Run(std::move(given));
  }
  void SendNumbered(int32_t count, base::OnceCallback<void(std::vector<std::string>)> reply) override {
    // Both are set before the first send, so the receiver knows the total and has the reply when
    // messages come back. `kept_` is null until MakePort has run.
    kept_receiver_.expected = static_cast<size_t>(count);
    kept_receiver_.reply = std::move(reply);
    // Numbered from 0, unlike Subscribe: a count of 3 sends "0", "1" and "2".
    for (int32_t n = 0; n < count; ++n) kept_->Accept(TextMessage(std::to_string(n)));
  }
  void EchoOn(MessagePortDescriptor port) override {
    echoing_.push_back(std::make_unique<EchoingPort>(std::move(port), /*unchanged=*/false));
  }
  void ReturnOn(MessagePortDescriptor port) override {
    echoing_.push_back(std::make_unique<EchoingPort>(std::move(port), /*unchanged=*/true));
  }
  void EchoClone(CloneableMessage message, base::OnceCallback<void(CloneableMessage)> reply) override {
    std::move(reply).Run(std::move(message));
  }
  void Drain(DataPipeConsumerHandle pipe, base::OnceCallback<void(std::vector<uint8_t>)> reply) override {
    auto drainer = std::make_unique<Drainer>(std::move(pipe), std::move(reply));
    // Taken before the move empties `drainer`; the object keeps its address. It is stored before
    // Start, so it has its owner by the time the pipe calls back.
    Drainer* raw = drainer.get();
    drainers_.push_back(std::move(drainer));
    raw->Start();
  }

  void QueryProcessType(base::OnceCallback<void(std::string)> reply) override {
    std::move(reply).Run(process_type_ ? process_type_.Run() : std::string("unknown"));
  }
  void Print(std::string text) override {
    std::fputs((text + "\n").c_str(), stdout);
    // A pipe or file as standard output is fully buffered, so a reader would otherwise see nothing
    // until the buffer filled.
    std::fflush(stdout);
  }
  void Exit(int32_t code) override {
    if (code < 0) std::abort();
    // _exit() runs no destructors or exit handlers and does not flush stdio, so pending output is
    // written here.
    std::fflush(stdout);
    _exit(code);
  }
  void Adopt(PendingReceiver<TestEcho> receiver) override {
    // The new Receiver calls this same object, so its callers share `said`, `held` and the kept
    // port with the others. It holds a plain `this` and is destroyed with the object.
    adopted.push_back(std::make_unique<Receiver<TestEcho>>(this, std::move(receiver)));
  }

  // The text's bytes go out as they are, without structured-clone encoding. The token has to be
  // set because DecodeTransferableMessage refuses an empty one.
  static TransferableMessage TextMessage(const std::string& text) {
    TransferableMessage message;
    message.TakeBytes(std::vector<uint8_t>(text.begin(), text.end()));
    message.sender_token = ProcessSenderToken();
    return message;
  }

  std::vector<std::string> said;
  std::vector<base::OnceCallback<void(int32_t)>> held;
  std::vector<std::unique_ptr<Remote<TestListener>>> listeners;
  std::vector<std::unique_ptr<Receiver<TestEcho>>> adopted;

 private:
  struct KeptReceiver : Connector::MessageReceiver {
    bool Accept(TransferableMessage& message) override {
      received.emplace_back(message.encoded_message.begin(), message.encoded_message.end());
      // With `expected` at 3, the third arrival runs the reply with all three texts. Messages that
      // come while no reply is waiting are only collected.
      if (received.size() == expected && reply) std::move(reply).Run(std::move(received));
      return true;
    }
    std::vector<std::string> received;
    size_t expected = 0;
    base::OnceCallback<void(std::vector<std::string>)> reply;
  };
  struct EchoingPort : Connector::MessageReceiver {
    EchoingPort(MessagePortDescriptor port, bool unchanged)
        : connector(port.TakeHandleToEntangle(), "echo"), unchanged(unchanged) {
      // The Connector is given this object's address, so the object must not move; `echoing_`
      // therefore holds it by pointer.
      connector.set_incoming_receiver(this);
    }
    bool Accept(TransferableMessage& message) override {
      if (unchanged) {
        // The message goes back whole, so the original sender's token returns with it.
        connector.Accept(std::move(message));
        return true;
      }
      const std::string text(message.encoded_message.begin(), message.encoded_message.end());
      // A new message: it carries this process's token, and the ports of the incoming one are not
      // passed on. "hi" comes back as "echo hi".
      connector.Accept(TextMessage("echo " + text));
      return true;
    }
    Connector connector;
    const bool unchanged;
  };

  struct Drainer {
    Drainer(DataPipeConsumerHandle pipe, base::OnceCallback<void(std::vector<uint8_t>)> reply)
        : pipe(std::move(pipe)), reply(std::move(reply)) {}
    // Unretained takes no reference: the drainer owns the pipe and stays in `drainers_` as long as
    // the TestEchoImpl lives, finished or not.
    void Start() { pipe.SetReadableCallback(base::BindRepeating(&Drainer::Read, base::Unretained(this))); }
    void Read() {
      uint8_t buffer[65536];
      // `reply` doubles as the mark of being unfinished: it is empty once run, so a later callback
      // reads nothing.
      while (reply) {
        size_t read = 0;
        const Result result = pipe.ReadData(buffer, &read);
        // Nothing more for now: `bytes` keeps what has come, and the next readable callback goes
        // on from there.
        if (result == Result::kShouldWait) return;
        // The end of the pipe and a read error are treated alike: the reply gets the bytes read so
        // far, which may be none.
        if (result != Result::kOk) {
          std::move(reply).Run(std::move(bytes));
          pipe.SetReadableCallback({});
          return;
        }
        bytes.insert(bytes.end(), buffer, buffer + read);
      }
    }
    DataPipeConsumerHandle pipe;
    base::OnceCallback<void(std::vector<uint8_t>)> reply;
    std::vector<uint8_t> bytes;
  };

  base::RepeatingCallback<std::string()> process_type_;
  // Declared before `kept_`, and so destroyed after it: the Connector points to this receiver and
  // must not outlive it.
  KeptReceiver kept_receiver_;
  std::vector<std::unique_ptr<Drainer>> drainers_;
  std::unique_ptr<Connector> kept_;
  std::vector<std::unique_ptr<EchoingPort>> echoing_;
};

}  // namespace ipc
