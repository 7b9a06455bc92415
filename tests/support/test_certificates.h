#pragma once

// Certificates made at test time, each with its own P-256 key, as PEM text: a root, an intermediate it signed
// and a leaf the intermediate signed; a self-signed certificate, with a good or a forged signature.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <string>

namespace testing_support {

struct TestChain {
  std::string root_pem;
  std::string intermediate_pem;
  std::string leaf_pem;
};

class TestCertificateFactory {
 public:
  // Valid from 2020-01-01 to 2040-01-01 UTC.
  static constexpr time_t kNotBefore = 1577836800;
  static constexpr time_t kNotAfter = 2208988800;

  static TestChain MakeChain() {
    EVP_PKEY* root_key = EVP_EC_gen("P-256");
    EVP_PKEY* intermediate_key = EVP_EC_gen("P-256");
    EVP_PKEY* leaf_key = EVP_EC_gen("P-256");
    X509* root = Make("Test Root", {"Root Org"}, nullptr, root_key, root_key, 1, /*is_ca=*/true);
    X509* intermediate = Make("Test Intermediate", {"Middle Org"}, root, intermediate_key, root_key, 2, /*is_ca=*/true);
    X509* leaf =
        Make("leaf.example", {"Leaf Org", "Leaf Second Org"}, intermediate, leaf_key, intermediate_key, 0x1234ABCD);
    TestChain chain{Pem(root), Pem(intermediate), Pem(leaf)};
    X509_free(root);
    X509_free(intermediate);
    X509_free(leaf);
    EVP_PKEY_free(root_key);
    EVP_PKEY_free(intermediate_key);
    EVP_PKEY_free(leaf_key);
    return chain;
  }

  // A certificate that signed itself; with `forged` its signature does not verify.
  static std::string MakeSelfSigned(const std::string& common_name, bool forged = false) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x509 = Make(common_name, {"Self Org"}, nullptr, key, key, 7);
    if (forged) {
      // Signed again by another key: the signature no longer matches the certificate's own key.
      EVP_PKEY* other_key = EVP_EC_gen("P-256");
      X509_sign(x509, other_key, EVP_sha256());
      EVP_PKEY_free(other_key);
    }
    std::string pem = Pem(x509);
    X509_free(x509);
    EVP_PKEY_free(key);
    return pem;
  }

 private:
  static void AddName(X509_NAME* name, const char* field, const std::string& value) {
    X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.c_str()), -1,
                               -1, 0);
  }

  static X509* Make(const std::string& common_name, std::initializer_list<std::string> organizations, X509* issuer,
                    EVP_PKEY* key, EVP_PKEY* signing_key, long serial, bool is_ca = false) {
    X509* x509 = X509_new();
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), serial);
    ASN1_TIME_set(X509_getm_notBefore(x509), kNotBefore);
    ASN1_TIME_set(X509_getm_notAfter(x509), kNotAfter);
    X509_set_pubkey(x509, key);
    X509_NAME* name = X509_get_subject_name(x509);
    AddName(name, "C", "NZ");
    AddName(name, "ST", "Otago");
    AddName(name, "L", "Dunedin");
    for (const std::string& organization : organizations) AddName(name, "O", organization);
    AddName(name, "OU", common_name + " Unit");
    AddName(name, "CN", common_name);
    X509_set_issuer_name(x509, issuer ? X509_get_subject_name(issuer) : name);
    if (is_ca) {
      X509_EXTENSION* constraints = X509V3_EXT_conf_nid(nullptr, nullptr, NID_basic_constraints, "critical,CA:TRUE");
      X509_add_ext(x509, constraints, -1);
      X509_EXTENSION_free(constraints);
    }
    X509_sign(x509, signing_key, EVP_sha256());
    return x509;
  }

  static std::string Pem(X509* x509) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, x509);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    return pem;
  }
};

}  // namespace testing_support
