/*
 * Declares two interfaces and the serving object behind one of them. A caller's Proxy turns each
 * call into a posted member pointer with its arguments, and EchoImpl acts on it at the other end.
 * Answers come back through callbacks passed as arguments, or through a Listener remote that the
 * caller hands over. A new method needs the pure virtual, an entry in Methods and a Proxy
 * override, because a Proxy without the override stays abstract.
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
#include "engine/base/functional/callback.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/remote.h"

namespace ipc::test {

class Listener {
 public:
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
  using Methods =
      MethodList<&Echo::Say, &Echo::Ask, &Echo::Drop, &Echo::Hold, &Echo::Subscribe, &Echo::WriteTo, &Echo::Bytes>;
};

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
};

class EchoImpl : public Echo {
 public:
  void Say(std::string text) override { said.push_back(std::move(text)); }
  void Ask(std::string text, base::OnceCallback<void(std::string)> reply) override {
    // Answers before Ask returns, so replies are sent in the order the calls are handled: "x"
    // gives "re:x".
    std::move(reply).Run("re:" + text);
  }
  // The unnamed callback is destroyed without being run when the call ends, which is how the
  // caller's side gets to see a dropped responder.
  void Drop(base::OnceCallback<void(int32_t)>) override {}
  // Stored so that the responder is not destroyed: the caller sees neither an answer nor a drop
  // until this object goes.
  void Hold(base::OnceCallback<void(int32_t)> reply) override { held.push_back(std::move(reply)); }
  void Subscribe(PendingRemote<Listener> listener, int32_t count) override {
    // Kept for the life of this object, so the listener stays connected after its last event
    // instead of hearing a disconnect.
    listeners.push_back(std::make_unique<Remote<Listener>>(std::move(listener)));
    // Counts from 1: a count of 2 sends "event 1" and "event 2". Zero or a negative count sends
    // nothing, but the listener is still kept.
    for (int32_t i = 1; i <= count; ++i) (*listeners.back())->OnEvent("event " + std::to_string(i));
  }
  void WriteTo(base::ScopedFD file, std::string text) override {
    // A short write counts as a failure too. The call has no reply, so the failure is noted in
    // said. The descriptor closes when file goes out of scope.
    if (write(file.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      said.push_back("write failed");
  }
  void Bytes(std::vector<uint8_t> bytes, base::OnceCallback<void(std::vector<uint8_t>)> reply) override {
    std::move(reply).Run(std::move(bytes));
  }

  std::vector<std::string> said;
  std::vector<base::OnceCallback<void(int32_t)>> held;
  std::vector<std::unique_ptr<Remote<Listener>>> listeners;
};

}  // namespace ipc::test
