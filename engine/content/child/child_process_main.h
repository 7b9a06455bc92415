#pragma once

// The main loop of a renderer or utility child: it connects to the main process over the channel named by
// --ipc-channel, says Hello with its pid, serves endpoint 0 (bind requests go to the services by interface
// name; Shutdown ends the process with 0) and returns when the main process closes the channel.
//
//   content::ChildServices services;
//   services.Add("kestrane.test.Echo", base::BindRepeating(&BindEcho));
//   return content::RunChildProcess(services);

#include <map>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/ipc/connection.h"

namespace content {

class ChildServices {
 public:
  // Takes the endpoint of one bind request for `interface_name` (ipc::TakeReceiver); runs on the child's
  // main thread.
  using Binder = base::RepeatingCallback<void(ipc::Connection& connection, uint32_t endpoint)>;

  void Add(const std::string& interface_name, Binder binder) { binders_[interface_name] = std::move(binder); }
  // Runs once the main loop ended, before the loop and the channel go.
  void SetMainLoopEndHook(base::RepeatingClosure hook) { main_loop_end_ = std::move(hook); }
  const base::RepeatingClosure& main_loop_end() const { return main_loop_end_; }

  const Binder* Find(const std::string& interface_name) const {
    auto it = binders_.find(interface_name);
    return it == binders_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Binder> binders_;
  base::RepeatingClosure main_loop_end_;
};

// Needs the process command line. Returns the exit code: 0 after Shutdown or the end of the channel, 0 at
// once when the process was started without a channel.
int RunChildProcess(const ChildServices& services);

}  // namespace content
