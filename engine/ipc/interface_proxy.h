#pragma once

// The calling side's stand-in for an implementation of interface I: each method turns into a call posted
// through the pipe. An interface declares its proxy as I::Proxy, one line per method:
//
//   class UrlLoaderClient::Proxy : public ipc::InterfaceProxy<UrlLoaderClient> {
//    public:
//     using InterfaceProxy::InterfaceProxy;
//     void OnComplete(const UrlLoaderCompletionStatus& status) override { Post(&UrlLoaderClient::OnComplete, status); }
//   };
//
// The arguments are copied or moved into the call here, so the receiver never sees the caller's objects. When
// the receiving end is in another process the call is written out from there (an interface that crosses
// processes lists its methods, engine/ipc/method_list.h), and the caller cannot tell.

#include <memory>
#include <type_traits>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/call_message.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/pipe_state.h"

namespace ipc {

template <typename Interface>
class InterfaceProxy : public Interface {
 public:
  explicit InterfaceProxy(scoped_refptr<internal::PipeState<Interface>> state) : state_(std::move(state)) {}

 protected:
  template <typename Method, typename... Args>
  void Post(Method method, Args&&... args) {
    state_->SendCall(std::make_unique<internal::BoundCall<Interface, Method, std::decay_t<Args>...>>(
        method, std::forward<Args>(args)...));
  }

 private:
  scoped_refptr<internal::PipeState<Interface>> state_;
};

}  // namespace ipc
