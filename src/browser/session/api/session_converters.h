#pragma once

// The session's option records as scripts give them.
//
// TLS settings: an object with the optional own keys `lowestVersion` and `highestVersion` (a version's name,
// kTlsVersionNames; a key holding anything but a string keeps its default) and `blockedCipherSuites` (an
// array of numbers, each stored as the low 16 bits of its unsigned 32-bit value, kept ascending). An unknown
// version name, an array element that does not convert or a value that is not an object fails the whole
// conversion.

#include <v8.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/net/tls_settings.h"
#include "src/binding/converter.h"

namespace api {

// By the engine's version value: "tls1.2" is 0, "tls1.3" is 1.
inline constexpr std::array<std::string_view, 2> kTlsVersionNames = {"tls1.2", "tls1.3"};

// The version a name stands for, compared byte for byte.
std::optional<net::TlsVersion> ParseTlsVersion(std::string_view name);

}  // namespace api

namespace binding {

struct CipherSuiteList {
  std::vector<uint16_t> suites;
};

template <>
struct Converter<CipherSuiteList> {
  // An array, each element through ToUint32, low 16 bits, in index order.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, CipherSuiteList* out);
};

template <>
struct Converter<net::TlsSettings> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, net::TlsSettings* out);
};

}  // namespace binding
