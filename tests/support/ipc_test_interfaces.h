/*
 * Carries test calls across an IPC channel and answers them. A caller uses Echo::Proxy, whose
 * overrides post the interface's method pointer with the arguments, and EchoImpl carries out the
 * call on the serving side. Results go back through reply callbacks, through the Listener given to
 * Subscribe or on a port, while calls such as Say and Hold leave their trace in EchoImpl's public
 * vectors. Remotes, connectors and pipe readers that must outlive the call that made them are
 * owned by EchoImpl. MakePort has to run before SendNumbered, which sends on the connector
 * MakePort stores.
 */
#pragma once

// Interfaces that the channel tests send between processes, and an implementation for the serving side.

#include <unistd.h>

#include <cstdint>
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
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/transferable_message.h"

namespace testing_support {

using ipc::CloneableMessage;
using ipc::Connector;
using ipc::DataPipeConsumerHandle;
using ipc::InterfaceProxy;
using ipc::MessagePortDescriptor;
using ipc::MethodList;
using ipc::PendingRemote;
using ipc::ProcessSenderToken;
using ipc::Remote;
using ipc::Result;
using ipc::TransferableMessage;

class Listener {
 public:
  // Only declared here, because the proxy derives from Listener and a base class has to be
  // complete before anything can derive from it.
  class Proxy;
  virtual ~Listener() = default;
  virtual void OnEvent(std::string text) = 0;
  using Methods = MethodList<&Listener::OnEvent>;
};

class Listener::Proxy : public InterfaceProxy<Listener> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void OnEvent(std::string text) override { Post(&Listener::OnEvent, std::move(text)); }
};

class Echo {
 public:
  class Proxy;
  static constexpr char kName[] = "test.Echo";
  virtual ~Echo() = default;
  virtual void Say(std::string text) = 0;
  virtual void Ask(std::string text, base::OnceCallback<void(std::string)> reply) = 0;
  // Never answered: the responder is dropped.
  virtual void Drop(base::OnceCallback<void(int32_t)> reply) = 0;
  // Kept, unanswered, while the serving side lives.
  virtual void Hold(base::OnceCallback<void(int32_t)> reply) = 0;
  // The listener hears `count` numbered events.
  virtual void Subscribe(PendingRemote<Listener> listener, int32_t count) = 0;
  virtual void WriteTo(base::ScopedFD file, std::string text) = 0;
  virtual void Bytes(std::vector<uint8_t> bytes, base::OnceCallback<void(std::vector<uint8_t>)> reply) = 0;
  // Makes a port pair, keeps one end and hands out the other.
  virtual void MakePort(base::OnceCallback<void(MessagePortDescriptor)> reply) = 0;
  // Sends `count` numbered messages on the kept end; answers with what came back on it.
  virtual void SendNumbered(int32_t count, base::OnceCallback<void(std::vector<std::string>)> reply) = 0;
  // Echoes every message that arrives on `port` back on it.
  virtual void EchoOn(MessagePortDescriptor port) = 0;
  // Reads the pipe to its end; answers with every byte.
  virtual void Drain(DataPipeConsumerHandle pipe, base::OnceCallback<void(std::vector<uint8_t>)> reply) = 0;
  // Answers with the clone it was given.
  virtual void EchoClone(CloneableMessage message, base::OnceCallback<void(CloneableMessage)> reply) = 0;
  using Methods =
      MethodList<&Echo::Say, &Echo::Ask, &Echo::Drop, &Echo::Hold, &Echo::Subscribe, &Echo::WriteTo, &Echo::Bytes,
                 &Echo::MakePort, &Echo::SendNumbered, &Echo::EchoOn, &Echo::Drain, &Echo::EchoClone>;
};

// The pointers posted are the ones Echo::Methods lists, so a new method goes into Echo, that list
// and this class together.
class Echo::Proxy : public InterfaceProxy<Echo> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Say(std::string text) override { Post(&Echo::Say, std::move(text)); }
  void Ask(std::string text, base::OnceCallback<void(std::string)> reply) override {
    Post(&Echo::Ask, std::move(text), std::move(reply));
  }
  void Drop(base::OnceCallback<void(int32_t)> reply) override { Post(&Echo::Drop, std::move(reply)); }
  void Hold(base::OnceCallback<void(int32_t)> reply) override { Post(&Echo::Hold, std::move(reply)); }
  void Subscribe(PendingRemote<Listener> listener, int32_t count) override {
    Post(&Echo::Subscribe, std::move(listener), count);
  }
  void WriteTo(base::ScopedFD file, std::string text) override {
    Post(&Echo::WriteTo, std::move(file), std::move(text));
  }
  void Bytes(std::vector<uint8_t> bytes, base::OnceCallback<void(std::vector<uint8_t>)> reply) override {
    Post(&Echo::Bytes, std::move(bytes), std::move(reply));
  }
  void MakePort(base::OnceCallback<void(MessagePortDescriptor)> reply) override {
    Post(&Echo::MakePort, std::move(reply));
  }
  void SendNumbered(int32_t count, base::OnceCallback<void(std::vector<std::string>)> reply) override {
    Post(&Echo::SendNumbered, count, std::move(reply));
  }
  void EchoOn(MessagePortDescriptor port) override { Post(&Echo::EchoOn, std::move(port)); }
  void Drain(DataPipeConsumerHandle pipe, base::OnceCallback<void(std::vector<uint8_t>)> reply) override {
    Post(&Echo::Drain, std::move(pipe), std::move(reply));
  }
  void EchoClone(CloneableMessage message, base::OnceCallback<void(CloneableMessage)> reply) override {
    Post(&Echo::EchoClone, std::move(message), std::move(reply));
  }
};

class EchoImpl : public Echo {
 public:
  void Say(std::string text) override { said.push_back(std::move(text)); }
  void Ask(std::string text, base::OnceCallback<void(std::string)> reply) override {
    std::move(reply).Run("re:" + text);
  }
  void Drop(base::OnceCallback<void(int32_t)>) override {}
  void Hold(base::OnceCallback<void(int32_t)> reply) override { held.push_back(std::move(reply)); }
  void Subscribe(PendingRemote<Listener> listener, int32_t count) override {
    // Owned by EchoImpl so that the connection to the listener lasts after the call returns.
    listeners.push_back(std::make_unique<Remote<Listener>>(std::move(listener)));
    // Numbering starts at 1: a count of 3 sends "event 1", "event 2" and "event 3", and a count of
    // 0 sends nothing.
    for (int32_t i = 1; i <= count; ++i) (*listeners.back())->OnEvent("event " + std::to_string(i));
  }
  void WriteTo(base::ScopedFD file, std::string text) override {
    // A short write counts as a failure too: 3 of 5 bytes written adds the entry. There is no
    // reply, so said is where a test sees it.
    if (write(file.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      said.push_back("write failed");
  }
  void Bytes(std::vector<uint8_t> bytes, base::OnceCallback<void(std::vector<uint8_t>)> reply) override {
    std::move(reply).Run(std::move(bytes));
  }
  void MakePort(base::OnceCallback<void(MessagePortDescriptor)> reply) override {
    auto [kept, given] = MessagePortDescriptor::CreatePair();
    kept_ = std::make_unique<Connector>(kept.TakeHandleToEntangle(), "kept");
    // The receiver is in place before the other end is handed out, so the first message sent from
    // there already has somewhere to go.
    kept_->set_incoming_receiver(&kept_receiver_);
    std::move(reply).Run(std::move(given));
  }
  // Needs kept_ from an earlier MakePort and a count of at least 1, because the reply is run only
  // from KeptReceiver::Accept when a message arrives. A count of 2 sends "0" and "1"; if the other
  // end was given to EchoOn, the answer is "echo 0" and "echo 1".
  void SendNumbered(int32_t count, base::OnceCallback<void(std::vector<std::string>)> reply) override {
    kept_receiver_.expected = static_cast<size_t>(count);
    kept_receiver_.reply = std::move(reply);
    for (int32_t n = 0; n < count; ++n) kept_->Accept(TextMessage(std::to_string(n)));
  }
  void EchoOn(MessagePortDescriptor port) override {
    echoing_.push_back(std::make_unique<EchoingPort>(std::move(port)));
  }
  void EchoClone(CloneableMessage message, base::OnceCallback<void(CloneableMessage)> reply) override {
    std::move(reply).Run(std::move(message));
  }
  void Drain(DataPipeConsumerHandle pipe, base::OnceCallback<void(std::vector<uint8_t>)> reply) override {
    auto drainer = std::make_unique<Drainer>(std::move(pipe), std::move(reply));
    Drainer* raw = drainer.get();
    // Stored before Start, so the drainer has its owner when the first notice comes; raw stays
    // valid because moving the unique_ptr leaves the object where it is.
    drainers_.push_back(std::move(drainer));
    raw->Start();
  }

  // The payload is the text's raw bytes with no length or terminator, which is how both Accept
  // methods read it back.
  static TransferableMessage TextMessage(const std::string& text) {
    TransferableMessage message;
    message.TakeBytes(std::vector<uint8_t>(text.begin(), text.end()));
    message.sender_token = ProcessSenderToken();
    return message;
  }

  std::vector<std::string> said;
  std::vector<base::OnceCallback<void(int32_t)>> held;
  std::vector<std::unique_ptr<Remote<Listener>>> listeners;

 private:
  struct KeptReceiver : Connector::MessageReceiver {
    bool Accept(TransferableMessage& message) override {
      received.emplace_back(message.encoded_message.begin(), message.encoded_message.end());
      // Answers once, when the number received reaches expected: running the moved reply leaves it
      // empty, so later messages are only collected.
      if (received.size() == expected && reply) std::move(reply).Run(std::move(received));
      return true;
    }
    std::vector<std::string> received;
    size_t expected = 0;
    base::OnceCallback<void(std::vector<std::string>)> reply;
  };
  struct EchoingPort : Connector::MessageReceiver {
    explicit EchoingPort(MessagePortDescriptor port) : connector(port.TakeHandleToEntangle(), "echo") {
      // The connector is given a pointer to this object, so the object must stay put; echoing_
      // holds it through a unique_ptr and can grow without moving it.
      connector.set_incoming_receiver(this);
    }
    bool Accept(TransferableMessage& message) override {
      const std::string text(message.encoded_message.begin(), message.encoded_message.end());
      connector.Accept(TextMessage("echo " + text));
      return true;
    }
    Connector connector;
  };

  struct Drainer {
    Drainer(DataPipeConsumerHandle pipe, base::OnceCallback<void(std::vector<uint8_t>)> reply)
        : pipe(std::move(pipe)), reply(std::move(reply)) {}
    // Read is bound without ownership, so it relies on drainers_ keeping this object alive while
    // the pipe can still call.
    void Start() { pipe.SetReadableCallback(base::BindRepeating(&Drainer::Read, base::Unretained(this))); }
    // Reads until the pipe has nothing ready, then returns and waits for the next readable notice.
    // Any result other than kOk and kShouldWait counts as the end and sends the reply with what
    // was gathered. Chunks of 65536 and 10 bytes, for example, are answered as one vector of
    // 65546.
    void Read() {
      uint8_t buffer[65536];
      while (reply) {
        size_t read = 0;
        const Result result = pipe.ReadData(buffer, &read);
        if (result == Result::kShouldWait) return;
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

  // Declared before kept_, which points to it: members are destroyed in reverse order, so the
  // connector goes first.
  KeptReceiver kept_receiver_;
  std::vector<std::unique_ptr<Drainer>> drainers_;
  std::unique_ptr<Connector> kept_;
  std::vector<std::unique_ptr<EchoingPort>> echoing_;
};

}  // namespace testing_support
