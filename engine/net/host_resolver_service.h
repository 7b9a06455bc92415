#pragma once

// Host resolution as a service on a pipe, so that a process may resolve through another one (a utility child
// through the main process's network context, network_context.h):
//
//   ipc::Remote<net::HostResolverService> resolver(std::move(pending));
//   ipc::PendingRemote<net::ResolveHostClient> client;
//   receiver.Bind(client.InitWithNewPipeAndPassReceiver());     // receiver: ipc::Receiver<ResolveHostClient>
//   resolver->ResolveHost("localhost", 0, {}, std::move(client));
//   // -> client.OnComplete(net::OK, {net::OK}, addresses) once, then the client's pipe closes
//
// The answer's reason is the error of `error_info` (net_errors.h); `result` says the same for a plain
// failure. A failed resolution carries no addresses.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/param_traits.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/net/ip_endpoint.h"
#include "engine/net/net_errors.h"
#include "engine/net/resolve_host_parameters.h"

namespace net {

struct ResolveErrorInfo {
  int32_t error = OK;
  // The failure came from a secure DNS transport, not from the name.
  bool is_secure_network_error = false;
};

}  // namespace net

// Written before the interfaces whose calls carry them.
namespace ipc {

template <>
struct ParamTraits<net::ResolveErrorInfo> {
  static void Write(PayloadWriter& writer, const net::ResolveErrorInfo& info) {
    writer.WriteInt32(info.error);
    writer.WriteBool(info.is_secure_network_error);
  }
  static bool Read(PayloadReader& reader, net::ResolveErrorInfo* info) {
    return reader.ReadInt32(&info->error) && reader.ReadBool(&info->is_secure_network_error);
  }
};

template <>
struct ParamTraits<net::IPEndPoint> {
  static void Write(PayloadWriter& writer, const net::IPEndPoint& endpoint) {
    writer.WriteBytes(endpoint.address().bytes().data(), endpoint.address().bytes().size());
    writer.WriteUint32(endpoint.port());
  }
  static bool Read(PayloadReader& reader, net::IPEndPoint* endpoint) {
    std::vector<uint8_t> bytes;
    uint32_t port;
    if (!reader.ReadBytes(&bytes) || !reader.ReadUint32(&port) || port > UINT16_MAX) return false;
    net::IPAddress address(std::move(bytes));
    if (!address.IsValid()) return false;
    *endpoint = net::IPEndPoint(std::move(address), static_cast<uint16_t>(port));
    return true;
  }
};

// Only the values of each enumeration decode.
template <>
struct ParamTraits<net::ResolveHostParameters> {
  static void Write(PayloadWriter& writer, const net::ResolveHostParameters& parameters) {
    writer.WriteInt32(static_cast<int32_t>(parameters.dns_query_type));
    writer.WriteInt32(static_cast<int32_t>(parameters.source));
    writer.WriteInt32(static_cast<int32_t>(parameters.cache_usage));
    writer.WriteInt32(static_cast<int32_t>(parameters.secure_dns_policy));
  }
  static bool Read(PayloadReader& reader, net::ResolveHostParameters* parameters) {
    using Parameters = net::ResolveHostParameters;
    int32_t type, source, cache_usage, secure_dns_policy;
    if (!reader.ReadInt32(&type) || !reader.ReadInt32(&source) || !reader.ReadInt32(&cache_usage) ||
        !reader.ReadInt32(&secure_dns_policy)) {
      return false;
    }
    const bool known_type = type == static_cast<int32_t>(net::DnsQueryType::kUnspecified) ||
                            type == static_cast<int32_t>(net::DnsQueryType::kA) ||
                            type == static_cast<int32_t>(net::DnsQueryType::kAAAA);
    if (!known_type || source < 0 || source > static_cast<int32_t>(Parameters::Source::kLocalOnly) || cache_usage < 0 ||
        cache_usage > static_cast<int32_t>(Parameters::CacheUsage::kDisallowed) || secure_dns_policy < 0 ||
        secure_dns_policy > static_cast<int32_t>(Parameters::SecureDnsPolicy::kDisable)) {
      return false;
    }
    parameters->dns_query_type = static_cast<net::DnsQueryType>(type);
    parameters->source = static_cast<Parameters::Source>(source);
    parameters->cache_usage = static_cast<Parameters::CacheUsage>(cache_usage);
    parameters->secure_dns_policy = static_cast<Parameters::SecureDnsPolicy>(secure_dns_policy);
    return true;
  }
};

}  // namespace ipc

namespace net {

class ResolveHostClient {
 public:
  class Proxy;
  virtual ~ResolveHostClient() = default;

  virtual void OnComplete(int32_t result, ResolveErrorInfo error_info,
                          std::optional<std::vector<IPEndPoint>> addresses) = 0;

  using Methods = ipc::MethodList<&ResolveHostClient::OnComplete>;
};

class HostResolverService {
 public:
  class Proxy;
  virtual ~HostResolverService() = default;

  // `port` goes onto every address of the answer.
  virtual void ResolveHost(std::string host, uint16_t port, ResolveHostParameters parameters,
                           ipc::PendingRemote<ResolveHostClient> client) = 0;

  using Methods = ipc::MethodList<&HostResolverService::ResolveHost>;
};

class ResolveHostClient::Proxy : public ipc::InterfaceProxy<ResolveHostClient> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void OnComplete(int32_t result, ResolveErrorInfo error_info,
                  std::optional<std::vector<IPEndPoint>> addresses) override {
    Post(&ResolveHostClient::OnComplete, result, error_info, std::move(addresses));
  }
};

class HostResolverService::Proxy : public ipc::InterfaceProxy<HostResolverService> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void ResolveHost(std::string host, uint16_t port, ResolveHostParameters parameters,
                   ipc::PendingRemote<ResolveHostClient> client) override {
    Post(&HostResolverService::ResolveHost, std::move(host), port, parameters, std::move(client));
  }
};

}  // namespace net
