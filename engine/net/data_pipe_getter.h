#pragma once

// A body whose bytes are read through a data pipe, once or again (Clone gives another reader of the same bytes).

#include <cstdint>

#include "engine/base/functional/callback.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_transport.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/pending_receiver.h"

namespace net {

class DataPipeGetter {
 public:
  class Proxy;
  // 0 and the body's size once writing has started, or a net error.
  using ReadCallback = base::OnceCallback<void(int32_t status, uint64_t size)>;

  virtual ~DataPipeGetter() = default;

  virtual void Read(ipc::DataPipeProducerHandle pipe, ReadCallback callback) = 0;
  virtual void Clone(ipc::PendingReceiver<DataPipeGetter> receiver) = 0;
  using Methods = ipc::MethodList<&DataPipeGetter::Read, &DataPipeGetter::Clone>;
};

class DataPipeGetter::Proxy : public ipc::InterfaceProxy<DataPipeGetter> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void Read(ipc::DataPipeProducerHandle pipe, ReadCallback callback) override {
    Post(&DataPipeGetter::Read, std::move(pipe), std::move(callback));
  }
  void Clone(ipc::PendingReceiver<DataPipeGetter> receiver) override {
    Post(&DataPipeGetter::Clone, std::move(receiver));
  }
};

}  // namespace net
