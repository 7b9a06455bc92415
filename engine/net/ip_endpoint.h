#pragma once

// An IP address and a port.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

enum AddressFamily : int32_t { ADDRESS_FAMILY_UNSPECIFIED = 0, ADDRESS_FAMILY_IPV4 = 1, ADDRESS_FAMILY_IPV6 = 2 };

class IPAddress {
 public:
  IPAddress() = default;
  // Four bytes for IPv4, sixteen for IPv6; any other length gives an invalid address.
  explicit IPAddress(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // Nothing parses into an invalid address.
  static IPAddress FromString(const std::string& text);

  bool IsIPv4() const { return bytes_.size() == 4; }
  bool IsIPv6() const { return bytes_.size() == 16; }
  bool IsValid() const { return IsIPv4() || IsIPv6(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // "127.0.0.1", "::1"; "" when invalid.
  std::string ToString() const;

 private:
  std::vector<uint8_t> bytes_;
};

class IPEndPoint {
 public:
  IPEndPoint() = default;
  IPEndPoint(IPAddress address, uint16_t port) : address_(std::move(address)), port_(port) {}

  const IPAddress& address() const { return address_; }
  uint16_t port() const { return port_; }
  AddressFamily GetFamily() const;
  std::string ToStringWithoutPort() const { return address_.ToString(); }

 private:
  IPAddress address_;
  uint16_t port_ = 0;
};

}  // namespace net
