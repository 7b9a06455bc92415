#pragma once

// A body of unknown length written into a data pipe as it is produced: the getter starts writing on request
// and reports the total size once it knows it (which may be after the last byte).

#include <cstdint>

#include "engine/base/functional/callback.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_transport.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"

namespace net {

class ChunkedDataPipeGetter {
 public:
  class Proxy;
  // 0 and the total size, or a net error that ended the body.
  using GetSizeCallback = base::OnceCallback<void(int32_t status, uint64_t size)>;

  virtual ~ChunkedDataPipeGetter() = default;

  virtual void GetSize(GetSizeCallback callback) = 0;
  virtual void StartReading(ipc::DataPipeProducerHandle pipe) = 0;
  using Methods = ipc::MethodList<&ChunkedDataPipeGetter::GetSize, &ChunkedDataPipeGetter::StartReading>;
};

class ChunkedDataPipeGetter::Proxy : public ipc::InterfaceProxy<ChunkedDataPipeGetter> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void GetSize(GetSizeCallback callback) override { Post(&ChunkedDataPipeGetter::GetSize, std::move(callback)); }
  void StartReading(ipc::DataPipeProducerHandle pipe) override {
    Post(&ChunkedDataPipeGetter::StartReading, std::move(pipe));
  }
};

}  // namespace net
