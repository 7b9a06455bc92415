#pragma once

// The network service's verification of a server certificate: its chain through the system's chain builder
// (the ca-certificates bundle and the user's root store, win::BuildCertificateChain), then the host name.
// A client may have the final word on each verification (CertVerifierClient).
//
//   net::CertVerifyResult result;
//   int error = net::VerifyCertificate(*certificate, "example.com", &result);   // net::OK or an ERR_CERT_*

#include <string>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/net/x509_certificate.h"

namespace net {

struct CertVerifyResult {
  // The chain as built, leaf first with the rest as its intermediates; null when none could be built.
  scoped_refptr<X509Certificate> verified_cert;
  // The chain ends in a root of the system's bundle, not in one the user added.
  bool is_issued_by_known_root = false;
};

// `certificate` with its intermediates, for `hostname` (a DNS name or an IP literal). Blocking: it reads the
// trust stores.
int VerifyCertificate(const X509Certificate& certificate, const std::string& hostname, CertVerifyResult* result);

// What the service asks once it has verified a certificate itself: the client answers, once, with the code
// the connection goes on with and the result it carries. A network context reaches its client through a pipe
// in the same process.
class CertVerifierClient {
 public:
  class Proxy;
  using CompletionCallback = base::OnceCallback<void(int error, const CertVerifyResult& result)>;

  virtual ~CertVerifierClient() = default;

  virtual void Verify(int default_error, const CertVerifyResult& default_result,
                      const scoped_refptr<X509Certificate>& certificate, const std::string& hostname,
                      CompletionCallback callback) = 0;
};

class CertVerifierClient::Proxy : public ipc::InterfaceProxy<CertVerifierClient> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void Verify(int default_error, const CertVerifyResult& default_result,
              const scoped_refptr<X509Certificate>& certificate, const std::string& hostname,
              CompletionCallback callback) override {
    Post(&CertVerifierClient::Verify, default_error, default_result, certificate, hostname, std::move(callback));
  }
};

}  // namespace net
