#pragma once

// Host-name resolution that never leaves the machine: IP literals, "localhost" (and names under it), the
// hosts file, and a host map that tests install. Everything else is ERR_NAME_NOT_RESOLVED; no DNS query is
// ever sent.
//
//   net::HostResolver resolver;                                   // reads /etc/hosts on each resolution
//   std::vector<net::IPEndPoint> addresses;
//   int error = resolver.Resolve("localhost", {}, &addresses);    // OK: 127.0.0.1, then ::1
//
// Resolve blocks on the hosts file: call it on the worker pool. The host map is process-wide and locked.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/net/ip_endpoint.h"
#include "engine/net/resolve_host_parameters.h"

namespace net {

class HostResolver {
 public:
  // Reads the system's hosts file.
  HostResolver();
  explicit HostResolver(base::FilePath hosts_file);

  // A net error: OK with the addresses (port 0) in order, else ERR_NAME_NOT_RESOLVED and none. An A or AAAA
  // query keeps only the addresses of its family.
  int Resolve(std::string_view host, const ResolveHostParameters& parameters, std::vector<IPEndPoint>* addresses) const;

  // Names answered before everything else, in every resolver of the process, until replaced; empty clears.
  // Keys are lower-case names, values their addresses in order.
  static void SetHostMapForTesting(std::map<std::string, std::vector<std::string>> host_map);

 private:
  const base::FilePath hosts_file_;
};

}  // namespace net
