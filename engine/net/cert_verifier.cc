/*
 * Checks a server certificate in two steps: the system's chain builder judges the chain, then
 * OpenSSL matches the host name. The chain status is mapped to one net error, and a chain error is
 * returned before the name is looked at. The result is filled in before either return, so the
 * caller gets the built chain on failure too.
 */
#include "engine/net/cert_verifier.h"

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <vector>

#include "engine/net/net_errors.h"
#include "engine/win/certificate_store.h"

namespace net {
namespace {

bool MatchesHost(const X509Certificate& certificate, const std::string& hostname) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(certificate.der().data());
  // d2i_X509 advances the pointer it is given, so it gets a local one.
  X509* x509 = d2i_X509(nullptr, &bytes, static_cast<long>(certificate.der().size()));
  if (!x509) return false;
  // An IP literal is tried first; text that is no address gives a value other than 1 there and
  // goes on to the host name check.
  bool matches = X509_check_ip_asc(x509, hostname.c_str(), 0) == 1 ||
                 X509_check_host(x509, hostname.data(), hostname.size(), 0, nullptr) == 1;
  X509_free(x509);
  return matches;
}

// The most serious problem of the chain first.
int ChainError(uint32_t status) {
  if (status & win::kCertTrustIsRevoked) return ERR_CERT_REVOKED;
  if (status &
      (win::kCertTrustIsNotSignatureValid | win::kCertTrustInvalidBasicConstraints | win::kCertTrustIsNotValid)) {
    return ERR_CERT_INVALID;
  }
  if (status & (win::kCertTrustIsUntrustedRoot | win::kCertTrustIsPartialChain)) return ERR_CERT_AUTHORITY_INVALID;
  if (status & win::kCertTrustIsNotTimeValid) return ERR_CERT_DATE_INVALID;
  // A status with only bits not tested above is still an error, not OK.
  return status == win::kCertTrustNoError ? OK : ERR_CERT_INVALID;
}

}  // namespace

int VerifyCertificate(const X509Certificate& certificate, const std::string& hostname, CertVerifyResult* result) {
  std::vector<std::string> intermediates;
  for (const scoped_refptr<X509Certificate>& intermediate : certificate.intermediates()) {
    intermediates.push_back(intermediate->der());
  }
  const win::CertificateChain chain = win::BuildCertificateChain(certificate.der(), intermediates);
  *result = CertVerifyResult();
  if (!chain.certificates.empty()) {
    scoped_refptr<X509Certificate> leaf = X509Certificate::CreateFromDer(chain.certificates.front());
    std::vector<scoped_refptr<X509Certificate>> rest;
    for (size_t i = 1; i < chain.certificates.size(); ++i) {
      if (scoped_refptr<X509Certificate> next = X509Certificate::CreateFromDer(chain.certificates[i])) {
        rest.push_back(std::move(next));
      }
    }
    if (leaf) result->verified_cert = X509Certificate::CreateWithIntermediates(*leaf, std::move(rest));
  }
  result->is_issued_by_known_root = chain.status == win::kCertTrustNoError && chain.ends_in_system_root;
  const int error = ChainError(chain.status);
  if (error != OK) return error;
  // The name is matched on the certificate passed in, not on the leaf of the built chain.
  return MatchesHost(certificate, hostname) ? OK : ERR_CERT_COMMON_NAME_INVALID;
}

}  // namespace net
