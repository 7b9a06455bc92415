#pragma once

// A test build's utility client when the process has the test controls variable: besides the utility
// process's own services it serves the channel's test service and the network probe
// (src/common/utility_ipc/test/network_probe.h), so that the main process's test-only module can drive a real
// utility child of the executable.

#include "engine/ipc/receiver_set.h"
#include "engine/ipc/test/test_echo.h"
#include "src/utility/utility_client.h"

namespace test_controls {

class TestUtilityClient : public utility::UtilityClient {
 public:
  TestUtilityClient();
  void RegisterMainThreadServices(content::ChildServices* services) override;

 private:
  ipc::TestEchoImpl echo_;
  ipc::ReceiverSet<ipc::TestEcho> receivers_;
};

}  // namespace test_controls
