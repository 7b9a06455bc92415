#pragma once

// One certificate verification, as a script verifier is asked to decide it.

#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/x509_certificate.h"

namespace net {

struct CertVerifyRequest {
  std::string hostname;
  scoped_refptr<X509Certificate> certificate;
  scoped_refptr<X509Certificate> validated_certificate;
  bool is_issued_by_known_root = false;
  std::string verification_result;  // "net::OK", "net::ERR_CERT_AUTHORITY_INVALID", ...
  int error_code = 0;
};

}  // namespace net
