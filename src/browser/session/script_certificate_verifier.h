#pragma once

// The certificate-verifier client a session installs when the application's script has the final word on
// server certificates: each verification the network service has made goes to the script procedure with a
// one-time completion, and the code the script answers, with the service's own result, is the service's
// answer.
//
//   auto verifier = std::make_unique<browser::ScriptCertificateVerifier>(base::BindRepeating(
//       [](const net::CertVerifyRequest& request, base::OnceCallback<void(int)> complete) {
//         std::move(complete).Run(request.error_code);          // keep the service's verdict
//       }));
//
// A completion dropped unrun still answers, so that no connection waits for ever: the service's verdict when
// it was an error, else net::ERR_FAILED. Main thread only.

#include "engine/base/functional/callback.h"
#include "engine/net/cert_verifier.h"
#include "engine/net/cert_verify_request.h"

namespace browser {

class ScriptCertificateVerifier final : public net::CertVerifierClient {
 public:
  using Procedure =
      base::RepeatingCallback<void(const net::CertVerifyRequest& request, base::OnceCallback<void(int code)> complete)>;

  explicit ScriptCertificateVerifier(Procedure procedure);
  ScriptCertificateVerifier(const ScriptCertificateVerifier&) = delete;
  ScriptCertificateVerifier& operator=(const ScriptCertificateVerifier&) = delete;
  ~ScriptCertificateVerifier() override;

  // net::CertVerifierClient:
  void Verify(int default_error, const net::CertVerifyResult& default_result,
              const scoped_refptr<net::X509Certificate>& certificate, const std::string& hostname,
              CompletionCallback callback) override;

 private:
  const Procedure procedure_;
};

}  // namespace browser
