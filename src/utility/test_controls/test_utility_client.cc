/*
 * Offers two test services beside those of the ordinary utility client. The echo is one object
 * owned by the client, and connections to it are added as receivers in a set; the network probe
 * instead gets a new NetworkProbeService for each bind.
 */
#include "src/utility/test_controls/test_utility_client.h"

#include <string>

#include "engine/base/functional/bind.h"
#include "engine/ipc/pipe_endpoint.h"
#include "src/common/utility_ipc/test/network_probe.h"
#include "src/runtime/process_type.h"
#include "src/utility/test_controls/network_probe_service.h"

namespace test_controls {
namespace {

// What the runtime's own process-type checks say, which is what the child's scripts would see.
std::string RuntimeProcessType() {
  // The first check that holds decides; "other" means that none did.
  if (runtime::IsBrowserProcess()) return "main";
  if (runtime::IsRendererProcess()) return "renderer";
  if (runtime::IsUtilityProcess()) return "utility";
  return "other";
}

}  // namespace

TestUtilityClient::TestUtilityClient() : echo_(base::BindRepeating(&RuntimeProcessType)) {}

void TestUtilityClient::RegisterMainThreadServices(content::ChildServices* services) {
  // Without this call the child would lack the script service.
  utility::UtilityClient::RegisterMainThreadServices(services);
  services->Add(ipc::TestEcho::kName,
                base::BindRepeating(
                    [](TestUtilityClient* client, ipc::Connection& connection, uint32_t endpoint) {
                      // The set points at echo_, which is declared before receivers_ and so is
                      // destroyed after it.
                      client->receivers_.Add(&client->echo_, ipc::TakeReceiver<ipc::TestEcho>(connection, endpoint));
                    },
                    base::Unretained(this)));
  services->AddInstanceFactory(
      utility_ipc::NetworkProbe::kName,
      base::BindRepeating(
          [](ipc::Connection& connection, uint32_t endpoint) -> std::unique_ptr<content::ChildServiceInstance> {
            return std::make_unique<NetworkProbeService>(
                ipc::TakeReceiver<utility_ipc::NetworkProbe>(connection, endpoint));
          }));
}

}  // namespace test_controls
