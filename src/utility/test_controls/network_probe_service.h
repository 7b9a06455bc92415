#pragma once

// The utility child's end of utility_ipc::NetworkProbe (test builds): one instance per bind, done when its
// pipe closes. Each Fetch replaces the process's network state's factory with the one it is handed, then
// loads through the state. Main thread only.

#include <memory>
#include <string>

#include "engine/content/child/child_process_main.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver.h"
#include "src/common/utility_ipc/test/network_probe.h"

namespace test_controls {

class NetworkProbeService : public utility_ipc::NetworkProbe, public content::ChildServiceInstance {
 public:
  explicit NetworkProbeService(ipc::PendingReceiver<utility_ipc::NetworkProbe> receiver);
  ~NetworkProbeService() override;

  // utility_ipc::NetworkProbe:
  void Fetch(ipc::PendingRemote<net::UrlLoaderFactory> factory, std::string url,
             base::OnceCallback<void(int32_t, std::string, std::string)> reply) override;

 private:
  class Load;

  void OnPipeClosed();

  ipc::Receiver<utility_ipc::NetworkProbe> receiver_{this};
  std::unique_ptr<Load> load_;
};

}  // namespace test_controls
