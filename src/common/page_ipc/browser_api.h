#pragma once

// Messages from a page frame's scripts to the main process, one pipe per renderer frame. The renderer's IPC
// module sends them; the main process's receiver of the frame hands each to the page's script object, which
// emits it for the main script. Calls arrive in the order the frame sent them, whatever their kind.
//
//   Message              internal, channel, arguments               no answer
//   Invoke               internal, channel, arguments               one answer, later
//   ReceivePostMessage   channel, message with transferred ports    no answer
//   MessageSync          internal, channel, arguments               one answer; the renderer thread waits
//   MessageHost          channel, arguments (a guest to its host)   no answer
//
// Arguments and answers are structured clones of script values. `internal` marks the runtime's own messages,
// which never reach the application's listeners. An answer reads, once deserialized, as a record: its
// kAnswerResultKey holds the value, or its kAnswerErrorKey the reason there is none (the handler failed, the
// page went away, nobody answered).

#include <string>
#include <utility>

#include "engine/base/functional/callback.h"
#include "engine/ipc/cloneable_message.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/transferable_message.h"

namespace page_ipc {

// The keys of an answer's record.
inline constexpr char kAnswerResultKey[] = "result";
inline constexpr char kAnswerErrorKey[] = "error";

class BrowserApi {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.page.BrowserApi";
  using ReplyCallback = base::OnceCallback<void(ipc::CloneableMessage)>;

  virtual ~BrowserApi() = default;
  virtual void Message(bool internal, std::string channel, ipc::CloneableMessage arguments) = 0;
  virtual void Invoke(bool internal, std::string channel, ipc::CloneableMessage arguments, ReplyCallback reply) = 0;
  virtual void ReceivePostMessage(std::string channel, ipc::TransferableMessage message) = 0;
  virtual void MessageSync(bool internal, std::string channel, ipc::CloneableMessage arguments,
                           ReplyCallback reply) = 0;
  virtual void MessageHost(std::string channel, ipc::CloneableMessage arguments) = 0;
  using Methods = ipc::MethodList<&BrowserApi::Message, &BrowserApi::Invoke, &BrowserApi::ReceivePostMessage,
                                  &BrowserApi::MessageSync, &BrowserApi::MessageHost>;
};

class BrowserApi::Proxy : public ipc::InterfaceProxy<BrowserApi> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Message(bool internal, std::string channel, ipc::CloneableMessage arguments) override {
    Post(&BrowserApi::Message, internal, std::move(channel), std::move(arguments));
  }
  void Invoke(bool internal, std::string channel, ipc::CloneableMessage arguments, ReplyCallback reply) override {
    Post(&BrowserApi::Invoke, internal, std::move(channel), std::move(arguments), std::move(reply));
  }
  void ReceivePostMessage(std::string channel, ipc::TransferableMessage message) override {
    Post(&BrowserApi::ReceivePostMessage, std::move(channel), std::move(message));
  }
  void MessageSync(bool internal, std::string channel, ipc::CloneableMessage arguments, ReplyCallback reply) override {
    Post(&BrowserApi::MessageSync, internal, std::move(channel), std::move(arguments), std::move(reply));
  }
  void MessageHost(std::string channel, ipc::CloneableMessage arguments) override {
    Post(&BrowserApi::MessageHost, std::move(channel), std::move(arguments));
  }
};

}  // namespace page_ipc
