#pragma once

// The one interface between the main process and a utility child that runs an application script: the main
// process launches the child with a receiver for it, then sends Initialize, once, with the start parameters.
// When the child's script runtime exits, the child closes the pipe with the exit code as the reason's code
// (as an unsigned 32-bit number) and kScriptExitText as its description; the main process recognises that
// text byte for byte, and treats every other close as no exit.
//
// The script's parent port is a port pipe of its own (the parameters carry its descriptor); both ends name
// their connector kParentPortConnectorName. The child's script-issued loads and host resolutions go through
// the main process: the parameters carry a URL-loader factory and a host resolver of its system network
// context.

#include <string>
#include <utility>
#include <vector>

#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/param_traits.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/net/host_resolver_service.h"
#include "engine/net/url_loader_factory.h"

namespace utility_ipc {

inline constexpr char kScriptExitText[] = "The utility script ended";
inline constexpr char kParentPortConnectorName[] = "kestrane.ParentPort";

struct ScriptServiceParams {
  // The application module the child runs, as the main process named it (UTF-8).
  std::string script_path;
  // The script's arguments, after the program in its process.argv.
  std::vector<std::string> arguments;
  // The script runtime's own arguments (its process.execArgv).
  std::vector<std::string> script_runtime_arguments;
  // The child's end of the parent port.
  ipc::MessagePortDescriptor parent_port;
  // Both always set when the parameters cross to the child.
  ipc::PendingRemote<net::UrlLoaderFactory> url_loader_factory;
  ipc::PendingRemote<net::HostResolverService> host_resolver;
  // Whether the child's script-issued requests leave their login prompts to the main process.
  bool auth_requests_through_main_process = false;
};

class ScriptService {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.utility.ScriptService";

  virtual ~ScriptService() = default;
  virtual void Initialize(ScriptServiceParams params) = 0;
  using Methods = ipc::MethodList<&ScriptService::Initialize>;
};

class ScriptService::Proxy : public ipc::InterfaceProxy<ScriptService> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Initialize(ScriptServiceParams params) override { Post(&ScriptService::Initialize, std::move(params)); }
};

}  // namespace utility_ipc

namespace ipc {

template <>
struct ParamTraits<utility_ipc::ScriptServiceParams> {
  static void Write(PayloadWriter& writer, utility_ipc::ScriptServiceParams& params) {
    ParamTraits<std::string>::Write(writer, params.script_path);
    ParamTraits<std::vector<std::string>>::Write(writer, params.arguments);
    ParamTraits<std::vector<std::string>>::Write(writer, params.script_runtime_arguments);
    ParamTraits<MessagePortDescriptor>::Write(writer, params.parent_port);
    ParamTraits<PendingRemote<net::UrlLoaderFactory>>::Write(writer, params.url_loader_factory);
    ParamTraits<PendingRemote<net::HostResolverService>>::Write(writer, params.host_resolver);
    ParamTraits<bool>::Write(writer, params.auth_requests_through_main_process);
  }
  static bool Read(PayloadReader& reader, utility_ipc::ScriptServiceParams* params) {
    return ParamTraits<std::string>::Read(reader, &params->script_path) &&
           ParamTraits<std::vector<std::string>>::Read(reader, &params->arguments) &&
           ParamTraits<std::vector<std::string>>::Read(reader, &params->script_runtime_arguments) &&
           ParamTraits<MessagePortDescriptor>::Read(reader, &params->parent_port) &&
           ParamTraits<PendingRemote<net::UrlLoaderFactory>>::Read(reader, &params->url_loader_factory) &&
           ParamTraits<PendingRemote<net::HostResolverService>>::Read(reader, &params->host_resolver) &&
           ParamTraits<bool>::Read(reader, &params->auth_requests_through_main_process);
  }
};

}  // namespace ipc
