/*
 * Converts IP addresses between text and network-order bytes, where the byte count alone (4 or 16)
 * tells the family, so parsing, printing and GetFamily agree without a separate tag.
 */
#include "engine/net/ip_endpoint.h"

#include <arpa/inet.h>

namespace net {

IPAddress IPAddress::FromString(const std::string& text) {
  std::array<uint8_t, 16> bytes{};
  if (inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) return IPAddress({bytes.begin(), bytes.begin() + 4});
  if (inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1) return IPAddress({bytes.begin(), bytes.end()});
  return IPAddress();
}

std::string IPAddress::ToString() const {
  char text[INET6_ADDRSTRLEN] = {};
  if (IsIPv4()) return inet_ntop(AF_INET, bytes_.data(), text, sizeof(text)) ? text : "";
  if (IsIPv6()) return inet_ntop(AF_INET6, bytes_.data(), text, sizeof(text)) ? text : "";
  return "";
}

AddressFamily IPEndPoint::GetFamily() const {
  if (address_.IsIPv4()) return ADDRESS_FAMILY_IPV4;
  if (address_.IsIPv6()) return ADDRESS_FAMILY_IPV6;
  return ADDRESS_FAMILY_UNSPECIFIED;
}

}  // namespace net
