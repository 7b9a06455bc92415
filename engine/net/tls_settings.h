#pragma once

// The TLS settings of a network context: the protocol versions its connections accept and the cipher suites
// they refuse, pushed to the context through its settings client when the profile changes them.
//
//   net::TlsSettings settings;
//   settings.highest_version = net::TlsVersion::kTls12;
//   settings.blocked_cipher_suites = {0x009C, 0xC02F};   // ascending
//   tls_client->OnTlsSettingsUpdated(settings);

#include <cstdint>
#include <vector>

#include "engine/ipc/interface_proxy.h"

namespace net {

// The two versions the service speaks, the older first.
enum class TlsVersion : int32_t { kTls12 = 0, kTls13 = 1 };

struct TlsSettings {
  TlsVersion lowest_version = TlsVersion::kTls12;
  TlsVersion highest_version = TlsVersion::kTls13;
  // IANA cipher-suite codes, ascending.
  std::vector<uint16_t> blocked_cipher_suites;

  bool operator==(const TlsSettings&) const = default;
};

// The network context's end for settings that change while it lives.
class TlsSettingsClient {
 public:
  class Proxy;

  virtual ~TlsSettingsClient() = default;

  virtual void OnTlsSettingsUpdated(const TlsSettings& settings) = 0;
};

class TlsSettingsClient::Proxy : public ipc::InterfaceProxy<TlsSettingsClient> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void OnTlsSettingsUpdated(const TlsSettings& settings) override {
    Post(&TlsSettingsClient::OnTlsSettingsUpdated, settings);
  }
};

}  // namespace net
