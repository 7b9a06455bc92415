#pragma once

// A URL-loader factory that owns itself: it lives while any pipe to it (the first one or a clone) is bound
// and deletes itself when the last one closes. Derived classes start loads.
//
//   class MyFactory : public net::SelfOwnedUrlLoaderFactory {
//    public:
//     using SelfOwnedUrlLoaderFactory::SelfOwnedUrlLoaderFactory;
//     void CreateLoaderAndStart(...) override { ... }
//   };
//   ipc::PendingRemote<net::UrlLoaderFactory> remote;
//   new MyFactory(remote.InitWithNewPipeAndPassReceiver());

#include "engine/base/functional/bind.h"
#include "engine/ipc/receiver_set.h"
#include "engine/net/url_loader_factory.h"

namespace net {

class SelfOwnedUrlLoaderFactory : public UrlLoaderFactory {
 public:
  explicit SelfOwnedUrlLoaderFactory(ipc::PendingReceiver<UrlLoaderFactory> receiver) {
    receivers_.Add(this, std::move(receiver));
    receivers_.set_disconnect_handler(
        base::BindRepeating(&SelfOwnedUrlLoaderFactory::OnReceiverGone, base::Unretained(this)));
  }
  SelfOwnedUrlLoaderFactory(const SelfOwnedUrlLoaderFactory&) = delete;
  SelfOwnedUrlLoaderFactory& operator=(const SelfOwnedUrlLoaderFactory&) = delete;

  void Clone(ipc::PendingReceiver<UrlLoaderFactory> receiver) final { receivers_.Add(this, std::move(receiver)); }

 protected:
  ~SelfOwnedUrlLoaderFactory() override = default;

 private:
  void OnReceiverGone() {
    if (receivers_.empty()) delete this;
  }

  ipc::ReceiverSet<UrlLoaderFactory> receivers_;
};

}  // namespace net
