#include "src/utility/test_controls/test_utility_client.h"

#include <string>

#include "engine/base/functional/bind.h"
#include "engine/ipc/pipe_endpoint.h"
#include "src/runtime/process_type.h"

namespace test_controls {
namespace {

// What the runtime's own process-type checks say, which is what the child's scripts would see.
std::string RuntimeProcessType() {
  if (runtime::IsBrowserProcess()) return "main";
  if (runtime::IsRendererProcess()) return "renderer";
  if (runtime::IsUtilityProcess()) return "utility";
  return "other";
}

}  // namespace

TestUtilityClient::TestUtilityClient() : echo_(base::BindRepeating(&RuntimeProcessType)) {}

void TestUtilityClient::RegisterServices(content::ChildServices* services) {
  utility::UtilityClient::RegisterServices(services);
  services->Add(ipc::TestEcho::kName,
                base::BindRepeating(
                    [](TestUtilityClient* client, ipc::Connection& connection, uint32_t endpoint) {
                      client->receivers_.Add(&client->echo_, ipc::TakeReceiver<ipc::TestEcho>(connection, endpoint));
                    },
                    base::Unretained(this)));
}

}  // namespace test_controls
