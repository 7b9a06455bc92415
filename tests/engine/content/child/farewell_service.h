#pragma once

// A service of the content test child whose instance belongs to the child process: Leave closes its pipe with
// (code, kFarewellText) and says the instance is done with that code; a pipe the main process closes ends it
// with 0. Test code only.

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/child/child_process_main.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver.h"

namespace content {

inline constexpr char kFarewellText[] = "farewell";

class FarewellService {
 public:
  class Proxy;
  static constexpr char kName[] = "test.Farewell";
  virtual ~FarewellService() = default;
  virtual void Leave(int32_t code) = 0;
  using Methods = ipc::MethodList<&FarewellService::Leave>;
};

class FarewellService::Proxy : public ipc::InterfaceProxy<FarewellService> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Leave(int32_t code) override { Post(&FarewellService::Leave, code); }
};

class FarewellInstance : public FarewellService, public ChildServiceInstance {
 public:
  explicit FarewellInstance(ipc::PendingReceiver<FarewellService> receiver) {
    receiver_.Bind(std::move(receiver));
    receiver_.set_disconnect_handler(base::BindOnce(&FarewellInstance::NotifyDone, base::Unretained(this), 0));
  }
  void Leave(int32_t code) override {
    receiver_.ResetWithReason(static_cast<uint32_t>(code), kFarewellText);
    NotifyDone(code);
  }

 private:
  ipc::Receiver<FarewellService> receiver_{this};
};

}  // namespace content
