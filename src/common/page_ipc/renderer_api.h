#pragma once

// Messages from the main process to a page frame's renderer, one pipe per renderer frame. The main process's
// frame handle sends Message and ReceivePostMessage, the page's heap-snapshot operation TakeHeapSnapshot; the
// renderer's frame services deliver the first two to "onMessage" of the hidden IPC object of the frame's main
// world with (internal, channel, ports, arguments).
//
//   Message              internal, channel, arguments               no answer
//   ReceivePostMessage   channel, message with transferred ports    no answer
//   TakeHeapSnapshot     an open file to write the snapshot into    true when it was written

#include <string>
#include <utility>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/callback.h"
#include "engine/ipc/cloneable_message.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/transferable_message.h"

namespace page_ipc {

class RendererApi {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.page.RendererApi";

  virtual ~RendererApi() = default;
  virtual void Message(bool internal, std::string channel, ipc::CloneableMessage arguments) = 0;
  virtual void ReceivePostMessage(std::string channel, ipc::TransferableMessage message) = 0;
  virtual void TakeHeapSnapshot(base::ScopedFD file, base::OnceCallback<void(bool)> reply) = 0;
  using Methods =
      ipc::MethodList<&RendererApi::Message, &RendererApi::ReceivePostMessage, &RendererApi::TakeHeapSnapshot>;
};

class RendererApi::Proxy : public ipc::InterfaceProxy<RendererApi> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Message(bool internal, std::string channel, ipc::CloneableMessage arguments) override {
    Post(&RendererApi::Message, internal, std::move(channel), std::move(arguments));
  }
  void ReceivePostMessage(std::string channel, ipc::TransferableMessage message) override {
    Post(&RendererApi::ReceivePostMessage, std::move(channel), std::move(message));
  }
  void TakeHeapSnapshot(base::ScopedFD file, base::OnceCallback<void(bool)> reply) override {
    Post(&RendererApi::TakeHeapSnapshot, std::move(file), std::move(reply));
  }
};

}  // namespace page_ipc
