#pragma once

// The utility process's client: the services a utility child offers the main process, by interface name. The
// engine build has no services of its own for a utility process, so the one service is the script service
// (utility_ipc::ScriptService), whose instance the engine keeps until it is done. The client also owns the
// process's root object.

#include "engine/content/app/child_process_clients.h"
#include "src/utility/utility_process_object.h"

namespace utility {

class UtilityClient : public content::ContentUtilityClient {
 public:
  UtilityClient();
  ~UtilityClient() override;

  void RegisterMainThreadServices(content::ChildServices* services) override;

  UtilityProcessObject* process_object() { return &process_object_; }

 private:
  UtilityProcessObject process_object_;
};

}  // namespace utility
