#pragma once

// The current user's certificate stores and the system's chain builder, simulated. A store is a folder under
// the state folder (certificates/<store>/) with one PEM file per certificate, named by the SHA-256 of its DER
// bytes, so adding a certificate that is there already replaces it and leaves one copy. The chain builder
// verifies with OpenSSL against the system's bundle (ca-certificates) and the user's root store, and answers
// with the system's chain-status bits.
//
//   uint32_t status = win::BuildCertificateChain(leaf_der, {}).status;
//   if (status == win::kCertTrustIsUntrustedRoot && win::AddCertificateToUserStore(win::kUserRootStore, leaf_der)) {
//     win::NotifyCertificatesChanged();
//   }
//
// Stores are read afresh at each call; several processes may use them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/functional/callback.h"

namespace win {

inline constexpr char kUserRootStore[] = "Root";

// Chain-status bits.
inline constexpr uint32_t kCertTrustNoError = 0;
inline constexpr uint32_t kCertTrustIsNotTimeValid = 0x1;
inline constexpr uint32_t kCertTrustIsRevoked = 0x4;
inline constexpr uint32_t kCertTrustIsNotSignatureValid = 0x8;
inline constexpr uint32_t kCertTrustIsUntrustedRoot = 0x20;
inline constexpr uint32_t kCertTrustInvalidBasicConstraints = 0x400;
inline constexpr uint32_t kCertTrustIsPartialChain = 0x10000;
// Any other failure the verification reports.
inline constexpr uint32_t kCertTrustIsNotValid = 0x1000000;

// The DER bytes of each certificate in the store; none for a store that does not exist.
std::vector<std::string> ReadUserStore(std::string_view store);
// Adds one DER certificate, replacing a copy of it; false when it does not parse or cannot be written.
bool AddCertificateToUserStore(std::string_view store, std::string_view der);

struct CertificateChain {
  // Every problem found, as chain-status bits.
  uint32_t status = kCertTrustNoError;
  // The chain as built, leaf first, as DER.
  std::vector<std::string> certificates;
  // Whether the chain ends in a root of the system's bundle (not one the user added).
  bool ends_in_system_root = false;
};

// The chain of `leaf` (DER) with `intermediates` (DER), at the current time. A leaf that does not parse gives
// kCertTrustIsNotValid and no chain.
CertificateChain BuildCertificateChain(std::string_view leaf, const std::vector<std::string>& intermediates);

// The certificates-changed notice: observers of this process hear each notice. Main thread only.
int AddCertificatesChangedObserver(base::RepeatingClosure observer);
void RemoveCertificatesChangedObserver(int id);
void NotifyCertificatesChanged();

}  // namespace win
