/*
 * Turns DER or PEM input into certificate objects that hold copied values and no OpenSSL handle.
 * CreateFromDer does the parsing; the PEM reader encodes what it reads back to DER and passes it
 * there, so both ways in fill the fields alike. PEM output and the fingerprint are computed from
 * der_ at each call. The helpers above them give an empty value where OpenSSL has none or fails.
 */
#include "engine/net/x509_certificate.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>

#include "engine/base/sha256.h"
#include "engine/base/strings/base64.h"

namespace net {

namespace {

struct X509Deleter {
  void operator()(X509* x509) const { X509_free(x509); }
};
using UniqueX509 = std::unique_ptr<X509, X509Deleter>;

struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

// OpenSSL converts whatever string type the entry uses and allocates the result, which is freed
// here once copied; a negative length means there is nothing to free.
std::string EntryText(const X509_NAME_ENTRY* entry) {
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(entry);
  unsigned char* utf8 = nullptr;
  int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0) return "";
  std::string text(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
  OPENSSL_free(utf8);
  return text;
}

// A name may repeat an attribute. The first non-empty common name is kept, organisations and units
// are gathered in order, and for locality, state and country the last one stands: C=DE followed by
// C=FR gives "FR".
CertPrincipal PrincipalOf(const X509_NAME* name) {
  CertPrincipal principal;
  if (!name) return principal;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    switch (OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry))) {
      case NID_commonName:
        if (principal.common_name.empty()) principal.common_name = EntryText(entry);
        break;
      case NID_organizationName:
        principal.organization_names.push_back(EntryText(entry));
        break;
      case NID_organizationalUnitName:
        principal.organization_unit_names.push_back(EntryText(entry));
        break;
      case NID_localityName:
        principal.locality_name = EntryText(entry);
        break;
      case NID_stateOrProvinceName:
        principal.state_or_province_name = EntryText(entry);
        break;
      case NID_countryName:
        principal.country_name = EntryText(entry);
        break;
      default:
        break;
    }
  }
  return principal;
}

base::Time TimeOf(const ASN1_TIME* time) {
  std::tm parts{};
  if (!time || ASN1_TIME_to_tm(time, &parts) != 1) return base::Time();
  // The parts are in UTC, hence timegm; mktime would shift them by the machine's time zone.
  return base::Time::FromTimeT(timegm(&parts));
}

std::string SerialOf(const X509* x509) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(x509);
  if (!serial) return "";
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)),
                     static_cast<size_t>(ASN1_STRING_length(serial)));
}

std::string DerOf(X509* x509) {
  unsigned char* bytes = nullptr;
  // With `bytes` null, i2d_X509 allocates the output and leaves the freeing to the caller. A
  // failure gives "", which CreateFromDer turns into null.
  int length = i2d_X509(x509, &bytes);
  if (length <= 0) return "";
  std::string der(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  OPENSSL_free(bytes);
  return der;
}

}  // namespace

std::string CertPrincipal::GetDisplayName() const {
  if (!common_name.empty()) return common_name;
  if (!organization_names.empty()) return organization_names.front();
  if (!organization_unit_names.empty()) return organization_unit_names.front();
  return "";
}

X509Certificate::~X509Certificate() = default;

scoped_refptr<X509Certificate> X509Certificate::CreateFromDer(std::string_view der) {
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
  UniqueX509 x509(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  // d2i_X509 moves `cursor` past the certificate it read and ignores what follows. The comparison
  // refuses such a rest, which would otherwise end up in der_: a 900-byte certificate in a view of
  // 901 bytes gives null.
  if (!x509 || cursor != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) return nullptr;

  scoped_refptr<X509Certificate> certificate(new X509Certificate());
  certificate->der_ = std::string(der);
  certificate->subject_ = PrincipalOf(X509_get_subject_name(x509.get()));
  certificate->issuer_ = PrincipalOf(X509_get_issuer_name(x509.get()));
  certificate->serial_number_ = SerialOf(x509.get());
  certificate->valid_start_ = TimeOf(X509_get0_notBefore(x509.get()));
  certificate->valid_expiry_ = TimeOf(X509_get0_notAfter(x509.get()));
  return certificate;
}

std::vector<scoped_refptr<X509Certificate>> X509Certificate::CreateCertificateListFromPem(std::string_view pem) {
  std::vector<scoped_refptr<X509Certificate>> certificates;
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return certificates;
  while (true) {
    // Each call goes on where the last one stopped and passes over other text and block types,
    // such as a private key between two certificates.
    UniqueX509 x509(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!x509) break;
    if (scoped_refptr<X509Certificate> certificate = CreateFromDer(DerOf(x509.get()))) {
      certificates.push_back(std::move(certificate));
    }
  }
  return certificates;
}

scoped_refptr<X509Certificate> X509Certificate::CreateWithIntermediates(
    const X509Certificate& leaf, std::vector<scoped_refptr<X509Certificate>> intermediates) {
  // A new object leaves `leaf`, which others may share, as it was. A field added to the class has
  // to be copied here too.
  scoped_refptr<X509Certificate> certificate(new X509Certificate());
  certificate->der_ = leaf.der_;
  certificate->subject_ = leaf.subject_;
  certificate->issuer_ = leaf.issuer_;
  certificate->serial_number_ = leaf.serial_number_;
  certificate->valid_start_ = leaf.valid_start_;
  certificate->valid_expiry_ = leaf.valid_expiry_;
  certificate->intermediates_ = std::move(intermediates);
  return certificate;
}

std::string X509Certificate::GetPemEncoded() const {
  std::string base64 = base::Base64Encode(der_);
  std::string pem = "-----BEGIN CERTIFICATE-----\n";
  for (size_t i = 0; i < base64.size(); i += 64) {
    // append takes only what is left at the end: 75 DER bytes make 100 base64 characters, so one
    // line of 64 and one of 36.
    pem.append(base64, i, 64);
    pem.push_back('\n');
  }
  pem.append("-----END CERTIFICATE-----\n");
  return pem;
}

std::string X509Certificate::CalculateFingerprint256() const {
  // The digest's 32 bytes become 44 base64 characters, 51 with the prefix. Intermediates do not
  // enter into it, so the same leaf keeps its fingerprint under any chain.
  return "sha256/" + base::Base64Encode(crypto::SHA256HashString(der_));
}

}  // namespace net
