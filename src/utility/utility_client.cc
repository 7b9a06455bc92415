/*
 * Registers the script service's factory under its interface name. For each bind it takes the
 * receiver from the connection and builds a UtilityScriptService, which gets pointers to the
 * parent port and network state of the client's one root object.
 */
#include "src/utility/utility_client.h"

#include <memory>

#include "engine/base/functional/bind.h"
#include "engine/ipc/pipe_endpoint.h"
#include "src/common/utility_ipc/script_service.h"
#include "src/utility/utility_script_service.h"

namespace utility {

UtilityClient::UtilityClient() = default;

UtilityClient::~UtilityClient() = default;

void UtilityClient::RegisterMainThreadServices(content::ChildServices* services) {
  // The factory holds a bare pointer to process_object_, a member, so the client must outlive
  // every use of the factory.
  services->AddInstanceFactory(utility_ipc::ScriptService::kName,
                               base::BindRepeating(
                                   [](UtilityProcessObject* root, ipc::Connection& connection,
                                      uint32_t endpoint) -> std::unique_ptr<content::ChildServiceInstance> {
                                     return std::make_unique<UtilityScriptService>(
                                         ipc::TakeReceiver<utility_ipc::ScriptService>(connection, endpoint),
                                         root->parent_port(), root->network_state());
                                   },
                                   base::Unretained(&process_object_)));
}

}  // namespace utility
