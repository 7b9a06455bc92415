#pragma once

// An X.509 certificate with the certificates that lead from it towards a root (its intermediates), parsed with
// OpenSSL. Immutable and shared.
//
//   std::vector<scoped_refptr<net::X509Certificate>> certificates =
//       net::X509Certificate::CreateCertificateListFromPem(pem_text);
//   certificates[0]->subject().GetDisplayName();

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/time.h"

namespace net {

// The names of an issuer or a subject.
struct CertPrincipal {
  std::string common_name;
  std::vector<std::string> organization_names;
  std::vector<std::string> organization_unit_names;
  std::string locality_name;
  std::string state_or_province_name;
  std::string country_name;

  // The common name, else the first organisation, else the first organisational unit, else "".
  std::string GetDisplayName() const;
};

class X509Certificate : public base::RefCountedThreadSafe<X509Certificate> {
 public:
  // The certificates of every "CERTIFICATE" block of `pem`, in order, each without intermediates; a block that
  // does not parse is skipped.
  static std::vector<scoped_refptr<X509Certificate>> CreateCertificateListFromPem(std::string_view pem);
  // Null when `der` is not one DER-encoded certificate.
  static scoped_refptr<X509Certificate> CreateFromDer(std::string_view der);
  // `leaf` with `intermediates` after it (the leaf's own intermediates are dropped).
  static scoped_refptr<X509Certificate> CreateWithIntermediates(
      const X509Certificate& leaf, std::vector<scoped_refptr<X509Certificate>> intermediates);

  const CertPrincipal& subject() const { return subject_; }
  const CertPrincipal& issuer() const { return issuer_; }
  // The serial number's bytes, big-endian, as encoded.
  const std::string& serial_number() const { return serial_number_; }
  base::Time valid_start() const { return valid_start_; }
  base::Time valid_expiry() const { return valid_expiry_; }
  const std::string& der() const { return der_; }
  const std::vector<scoped_refptr<X509Certificate>>& intermediates() const { return intermediates_; }

  // "-----BEGIN CERTIFICATE-----" ... for this certificate alone.
  std::string GetPemEncoded() const;
  // "sha256/" followed by the base64 of the SHA-256 digest of the DER bytes.
  std::string CalculateFingerprint256() const;

  // Same DER bytes (intermediates not compared).
  bool EqualsExcludingChain(const X509Certificate& other) const { return der_ == other.der_; }

 private:
  friend class base::RefCountedThreadSafe<X509Certificate>;
  X509Certificate() = default;
  ~X509Certificate();

  std::string der_;
  CertPrincipal subject_;
  CertPrincipal issuer_;
  std::string serial_number_;
  base::Time valid_start_;
  base::Time valid_expiry_;
  std::vector<scoped_refptr<X509Certificate>> intermediates_;
};

}  // namespace net
