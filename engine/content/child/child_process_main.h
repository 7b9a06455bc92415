#pragma once

// The main loop of a renderer or utility child: it connects to the main process over the channel named by
// --ipc-channel, says Hello with its pid, serves endpoint 0 (bind requests go to the services by interface
// name, those of a frame to the frame binder; Shutdown ends the process with 0) and returns when the main process
// closes the channel.
//
//   content::ChildServices services;
//   services.Add("kestrane.test.Echo", base::BindRepeating(&BindEcho));
//   services.AddInstanceFactory("kestrane.Script", base::BindRepeating(&MakeScriptService));
//   return content::RunChildProcess(services);
//
// A service made by an instance factory belongs to the process until it says it is done (its pipe closed);
// once the process holds no such instance any more, the main loop ends with the exit code the last one named.

#include <map>
#include <memory>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/ipc/connection.h"

namespace content {

// A service instance that the child process owns (see the top of the file).
class ChildServiceInstance {
 public:
  virtual ~ChildServiceInstance() = default;
  // Set by the process once the instance is made.
  void set_done_callback(base::OnceCallback<void(int exit_code)> done) { done_ = std::move(done); }

 protected:
  // The instance is finished: the process deletes it (in a task of its own, never inside this call) and ends
  // with `exit_code` when no other instance is left.
  void NotifyDone(int exit_code) {
    if (done_) std::move(done_).Run(exit_code);
  }

 private:
  base::OnceCallback<void(int)> done_;
};

class ChildServices {
 public:
  // Takes the endpoint of one bind request for `interface_name` (ipc::TakeReceiver); runs on the child's
  // main thread.
  using Binder = base::RepeatingCallback<void(ipc::Connection& connection, uint32_t endpoint)>;
  // Takes a bind request for an interface of the frame `routing_id` (never 0); false leaves it unserved.
  using FrameBinder = base::RepeatingCallback<bool(uint32_t routing_id, const std::string& interface_name,
                                                   ipc::Connection& connection, uint32_t endpoint)>;

  // Makes the instance that serves one bind request for an interface name (null refuses it).
  using InstanceFactory =
      base::RepeatingCallback<std::unique_ptr<ChildServiceInstance>(ipc::Connection& connection, uint32_t endpoint)>;

  void Add(const std::string& interface_name, Binder binder) { binders_[interface_name] = std::move(binder); }
  void AddInstanceFactory(const std::string& interface_name, InstanceFactory factory) {
    factories_[interface_name] = std::move(factory);
  }
  // Requests for a frame's interfaces (a routing id other than 0) go here; without it they are refused.
  void SetFrameBinder(FrameBinder binder) { frame_binder_ = std::move(binder); }
  const FrameBinder& frame_binder() const { return frame_binder_; }
  // Runs once the main loop ended, before the loop and the channel go.
  void SetMainLoopEndHook(base::RepeatingClosure hook) { main_loop_end_ = std::move(hook); }
  const base::RepeatingClosure& main_loop_end() const { return main_loop_end_; }

  const Binder* Find(const std::string& interface_name) const {
    auto it = binders_.find(interface_name);
    return it == binders_.end() ? nullptr : &it->second;
  }
  const InstanceFactory* FindInstanceFactory(const std::string& interface_name) const {
    auto it = factories_.find(interface_name);
    return it == factories_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Binder> binders_;
  std::map<std::string, InstanceFactory> factories_;
  FrameBinder frame_binder_;
  base::RepeatingClosure main_loop_end_;
};

// Needs the process command line. Returns the exit code: 0 after Shutdown or the end of the channel, 0 at
// once when the process was started without a channel, the last instance's code when the last instance is done.
int RunChildProcess(const ChildServices& services);

}  // namespace content
