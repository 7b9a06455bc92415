/*
 * Turns each verification into a request for the procedure and a one-time completion that owns the
 * service's callback. The callback sits in a PendingAnswer bound into that completion, so it is
 * answered either by the script's code or by the completion's destruction. The verifier keeps no
 * list of open requests, so answers may come in any order.
 */
#include "src/browser/session/script_certificate_verifier.h"

#include <memory>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/main_thread.h"
#include "engine/net/net_errors.h"

namespace browser {
namespace {

// The service's completion until the script answers; answers the failure itself when it goes unanswered.
class PendingAnswer {
 public:
  PendingAnswer(net::CertVerifierClient::CompletionCallback callback, net::CertVerifyResult result, int default_error)
      : callback_(std::move(callback)), result_(std::move(result)), default_error_(default_error) {}
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;
  // Answer moves callback_ out and leaves it null, so an answered request is not answered again
  // here. Dropped after net::OK it gives ERR_FAILED; dropped after ERR_CERT_DATE_INVALID it gives
  // that same error.
  ~PendingAnswer() {
    if (callback_) std::move(callback_).Run(default_error_ != net::OK ? default_error_ : net::ERR_FAILED, result_);
  }

  void Answer(int code) { std::move(callback_).Run(code, result_); }

 private:
  net::CertVerifierClient::CompletionCallback callback_;
  // A copy, because the reference given to Verify need not last until the script answers.
  const net::CertVerifyResult result_;
  const int default_error_;
};

// Owning pending by value destroys it right after the answer. If the completion is never run, the
// bound pointer is destroyed with it, which triggers the fallback.
void Complete(std::unique_ptr<PendingAnswer> pending, int code) { pending->Answer(code); }

}  // namespace

ScriptCertificateVerifier::ScriptCertificateVerifier(Procedure procedure) : procedure_(std::move(procedure)) {}

ScriptCertificateVerifier::~ScriptCertificateVerifier() = default;

void ScriptCertificateVerifier::Verify(int default_error, const net::CertVerifyResult& default_result,
                                       const scoped_refptr<net::X509Certificate>& certificate,
                                       const std::string& hostname, CompletionCallback callback) {
  DCHECK_ON_MAIN_THREAD();
  net::CertVerifyRequest request;
  request.hostname = hostname;
  request.certificate = certificate;
  request.validated_certificate = default_result.verified_cert;
  request.is_issued_by_known_root = default_result.is_issued_by_known_root;
  request.verification_result = net::ErrorToString(default_error);
  request.error_code = default_error;
  procedure_.Run(request, base::BindOnce(&Complete, std::make_unique<PendingAnswer>(std::move(callback), default_result,
                                                                                    default_error)));
}

}  // namespace browser
