/*
 * Turns a host name into endpoints by trying sources in a fixed order and stopping at the first
 * that claims the name: the process-wide map, an IP literal, the localhost names, then the hosts
 * file. Resolve normalizes the name once, and the addresses of each source pass through
 * AddAddress, which drops those of an unwanted family. A source that claims the name but has no
 * address of that family ends in an error, not in a try of the next one.
 */
#include "engine/net/host_resolver.h"

#include <mutex>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/strings/string_split.h"
#include "engine/base/strings/string_util.h"
#include "engine/net/net_errors.h"

namespace net {
namespace {

std::mutex& HostMapLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, std::vector<std::string>>& HostMap() {
  // Allocated once and never freed, so no destructor runs at exit while another thread may still
  // resolve. Callers hold HostMapLock for as long as they use the reference.
  static auto* host_map = new std::map<std::string, std::vector<std::string>>();
  return *host_map;
}

bool WantedFamily(const IPAddress& address, DnsQueryType type) {
  if (type == DnsQueryType::kA) return address.IsIPv4();
  if (type == DnsQueryType::kAAAA) return address.IsIPv6();
  // With no family asked for, this still drops invalid addresses, such as map text that does not
  // parse.
  return address.IsValid();
}

void AddAddress(const IPAddress& address, DnsQueryType type, std::vector<IPEndPoint>* out) {
  if (WantedFamily(address, type)) out->emplace_back(address, 0);
}

// The addresses the hosts file gives `name` (lower case), in the file's order.
std::vector<IPAddress> FromHostsFile(const base::FilePath& file, const std::string& name) {
  std::string contents;
  std::vector<IPAddress> found;
  if (!base::ReadFileToString(file, &contents)) return found;
  for (const std::string& line : base::SplitString(contents, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    // Without a '#', find gives npos and substr keeps the whole line; a line that is only a
    // comment leaves no fields and is skipped below.
    const std::string_view entry = std::string_view(line).substr(0, line.find('#'));
    const std::vector<std::string> fields =
        base::SplitString(entry, " \t", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
    if (fields.size() < 2) continue;
    const IPAddress address = IPAddress::FromString(fields[0]);
    if (!address.IsValid()) continue;
    for (size_t i = 1; i < fields.size(); ++i) {
      if (base::ToLowerASCII(fields[i]) == name) {
        found.push_back(address);
        // One match per line is enough: a name repeated on a line adds its address once, while
        // further lines with the name add theirs.
        break;
      }
    }
  }
  return found;
}

}  // namespace

HostResolver::HostResolver() : HostResolver(base::FilePath("/etc/hosts")) {}

HostResolver::HostResolver(base::FilePath hosts_file) : hosts_file_(std::move(hosts_file)) {}

int HostResolver::Resolve(std::string_view host, const ResolveHostParameters& parameters,
                          std::vector<IPEndPoint>* addresses) const {
  addresses->clear();
  std::string name = base::ToLowerASCII(host);
  // "[::1]" becomes "::1", the form that the literal parser below is given.
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  // Drops one root dot, so "localhost." is looked up as "localhost"; a lone "." becomes empty and
  // skips the hosts file.
  if (!name.empty() && name.back() == '.') name.pop_back();
  const DnsQueryType type = parameters.dns_query_type;

  {
    // Held through the loop, because `it` points into the map that SetHostMapForTesting replaces.
    std::lock_guard lock(HostMapLock());
    auto it = HostMap().find(name);
    if (it != HostMap().end()) {
      for (const std::string& text : it->second) AddAddress(IPAddress::FromString(text), type, addresses);
      // Returns even when empty, so a name mapped to no addresses fails here and never reaches the
      // hosts file.
      return addresses->empty() ? ERR_NAME_NOT_RESOLVED : OK;
    }
  }
  const IPAddress literal = IPAddress::FromString(name);
  if (literal.IsValid()) {
    AddAddress(literal, type, addresses);
  } else if (name == "localhost" || name.ends_with(".localhost")) {
    AddAddress(IPAddress({127, 0, 0, 1}), type, addresses);
    AddAddress(IPAddress::FromString("::1"), type, addresses);
  } else if (!name.empty()) {
    for (const IPAddress& address : FromHostsFile(hosts_file_, name)) AddAddress(address, type, addresses);
  }
  return addresses->empty() ? ERR_NAME_NOT_RESOLVED : OK;
}

// static
void HostResolver::SetHostMapForTesting(std::map<std::string, std::vector<std::string>> host_map) {
  std::lock_guard lock(HostMapLock());
  HostMap() = std::move(host_map);
}

}  // namespace net
