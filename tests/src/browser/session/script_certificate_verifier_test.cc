// The network service's verification of made-up certificates and the script's final word on it.

#include "src/browser/session/script_certificate_verifier.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/net/net_errors.h"
#include "engine/net/x509_certificate.h"
#include "engine/win/certificate_store.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/test_certificates.h"

namespace browser {
namespace {

// Only the first certificate of each PEM text is used. The order of `rest` becomes the order of
// the intermediates, so a chain has to be passed from the leaf's issuer upwards.
scoped_refptr<net::X509Certificate> FromPem(const std::string& leaf, const std::vector<std::string>& rest = {}) {
  auto certificate = net::X509Certificate::CreateCertificateListFromPem(leaf).at(0);
  std::vector<scoped_refptr<net::X509Certificate>> intermediates;
  for (const std::string& pem : rest)
    intermediates.push_back(net::X509Certificate::CreateCertificateListFromPem(pem).at(0));
  // Builds a new certificate object that carries the leaf together with its intermediates; with
  // `rest` left empty it carries the leaf alone, which is how the test below gets a chain with a
  // missing link.
  return net::X509Certificate::CreateWithIntermediates(*certificate, std::move(intermediates));
}

// What the verifier passed to the completion callback. `error` starts at 1, which is neither
// net::OK nor one of the negative network errors, so an Answer that was not filled in cannot be
// taken for a verdict.
struct Answer {
  int error = 1;
  net::CertVerifyResult result;
};

// A test network context: the service verifies, then asks the client, and keeps the answer.
std::optional<Answer> Connect(net::CertVerifierClient* client, const scoped_refptr<net::X509Certificate>& certificate,
                              const std::string& hostname) {
  // The verdict and the details come from one call, so the client is handed a matching pair, as
  // both are produced before it is asked.
  net::CertVerifyResult result;
  const int verdict = net::VerifyCertificate(*certificate, hostname, &result);
  // The callback writes through a raw pointer to this local. Connect therefore suits only clients
  // that answer or drop the completion before Verify returns; a client that keeps the completion
  // must be driven directly, as the test with `keeper` does.
  std::optional<Answer> answer;
  client->Verify(verdict, result, certificate, hostname,
                 base::BindOnce(
                     [](std::optional<Answer>* out, int error, const net::CertVerifyResult& result) {
                       *out = Answer{error, result};
                     },
                     &answer));
  // Empty if the client had not answered by the time Verify returned, which is why callers assert
  // on it before reading the error.
  return answer;
}

class ScriptCertificateVerifierTest : public testing::Test {
 protected:
  // Points XDG_STATE_HOME at a fresh folder before the test body runs, because the tests add roots
  // to the user's certificate store and each counts on its own root being untrusted at the start.
  void SetUp() override {
    ASSERT_TRUE(state_.CreateUniqueTempDir());
    state_home_.emplace("XDG_STATE_HOME", state_.GetPath().value());
  }

  // Members are destroyed in reverse order, so the environment override goes before the folder it
  // names is deleted.
  base::ScopedTempDir state_;
  std::optional<testing_support::ScopedEnvironmentVariable> state_home_;
};

// The steps depend on their order: the untrusted verdict must be taken before the root is added,
// as the addition holds for the rest of the test.
TEST_F(ScriptCertificateVerifierTest, TheServiceVerdictsOnChainsOfMadeUpAuthorities) {
  const testing_support::TestChain chain = testing_support::TestCertificateFactory::MakeChain();
  const auto leaf = FromPem(chain.leaf_pem, {chain.intermediate_pem});
  net::CertVerifyResult result;
  // The root is in no store.
  EXPECT_EQ(net::VerifyCertificate(*leaf, "leaf.example", &result), net::ERR_CERT_AUTHORITY_INVALID);

  // Once the user trusts the root the chain verifies, for its own host only, and not as a known root.
  const auto root = FromPem(chain.root_pem);
  // The store takes the certificate's DER bytes, not the PEM text the chain was made with.
  ASSERT_TRUE(win::AddCertificateToUserStore(win::kUserRootStore, root->der()));
  EXPECT_EQ(net::VerifyCertificate(*leaf, "leaf.example", &result), net::OK);
  ASSERT_TRUE(result.verified_cert);
  // The leaf came in with one intermediate. The verified chain counts two certificates above the
  // leaf, because the root found in the store is appended to it.
  EXPECT_EQ(result.verified_cert->intermediates().size(), 2u);
  EXPECT_FALSE(result.is_issued_by_known_root);
  // The root is trusted by now, so the wrong host name is the only thing left to object to.
  EXPECT_EQ(net::VerifyCertificate(*leaf, "other.example", &result), net::ERR_CERT_COMMON_NAME_INVALID);
  // Without its intermediate the leaf leads nowhere.
  EXPECT_EQ(net::VerifyCertificate(*FromPem(chain.leaf_pem), "leaf.example", &result), net::ERR_CERT_AUTHORITY_INVALID);
  // A forged self-signed certificate is invalid, not merely untrusted.
  EXPECT_EQ(
      net::VerifyCertificate(*FromPem(testing_support::TestCertificateFactory::MakeSelfSigned("forged.example", true)),
                             "forged.example", &result),
      net::ERR_CERT_INVALID);
}

// The root is never added here, so the service's own verdict is a failure and the net::OK that
// comes back can only be the script's.
TEST_F(ScriptCertificateVerifierTest, TheScriptsAnswerGoesOnWithTheServicesResult) {
  const testing_support::TestChain chain = testing_support::TestCertificateFactory::MakeChain();
  const auto leaf = FromPem(chain.leaf_pem, {chain.intermediate_pem});
  // Declared before the verifier, whose callback holds a raw pointer to it, so that it is
  // destroyed after the verifier.
  std::vector<net::CertVerifyRequest> asked;
  ScriptCertificateVerifier accept_all(base::BindRepeating(
      [](std::vector<net::CertVerifyRequest>* asked, const net::CertVerifyRequest& request,
         base::OnceCallback<void(int)> complete) {
        asked->push_back(request);
        // Runs the completion inside the request, so the answer is there when Connect returns.
        std::move(complete).Run(net::OK);
      },
      &asked));
  std::optional<Answer> answer = Connect(&accept_all, leaf, "leaf.example");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error, net::OK);
  ASSERT_TRUE(answer->result.verified_cert);
  // Compares the leaf alone, as the chain attached to the verified certificate may differ from the
  // one that was passed in.
  EXPECT_TRUE(answer->result.verified_cert->EqualsExcludingChain(*leaf));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].hostname, "leaf.example");
  EXPECT_EQ(asked[0].error_code, net::ERR_CERT_AUTHORITY_INVALID);
  EXPECT_EQ(asked[0].verification_result, "net::ERR_CERT_AUTHORITY_INVALID");
  // Compares pointers: the script is given the same certificate object that the client received,
  // not an equal copy.
  EXPECT_EQ(asked[0].certificate, leaf);
  EXPECT_FALSE(asked[0].is_issued_by_known_root);
}

TEST_F(ScriptCertificateVerifierTest, ADroppedCompletionStillAnswersAFailure) {
  const testing_support::TestChain chain = testing_support::TestCertificateFactory::MakeChain();
  // Holds the completion beyond the callback's run. The optional lets the test destroy it at a
  // moment of its choosing.
  std::optional<base::OnceCallback<void(int)>> kept;
  ScriptCertificateVerifier keeper(
      base::BindRepeating([](std::optional<base::OnceCallback<void(int)>>* kept, const net::CertVerifyRequest&,
                             base::OnceCallback<void(int)> complete) { *kept = std::move(complete); },
                          &kept));
  ScriptCertificateVerifier dropper(
      base::BindRepeating([](const net::CertVerifyRequest&, base::OnceCallback<void(int)>) {}));

  // Unanswered while the script holds the completion; the service's verdict once it drops it.
  const auto untrusted = FromPem(chain.leaf_pem, {chain.intermediate_pem});
  net::CertVerifyResult result;
  std::optional<Answer> answer;
  // Called directly instead of through Connect, since the answer arrives only after Verify has
  // returned and `answer` must still exist then.
  keeper.Verify(net::VerifyCertificate(*untrusted, "leaf.example", &result), result, untrusted, "leaf.example",
                base::BindOnce(
                    [](std::optional<Answer>* out, int error, const net::CertVerifyResult& result) {
                      *out = Answer{error, result};
                    },
                    &answer));
  EXPECT_FALSE(answer);
  // Destroying the completion without running it is what sends the answer, and it does so at once:
  // nothing runs a message loop before the next check.
  kept.reset();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error, net::ERR_CERT_AUTHORITY_INVALID);

  // A verdict of OK dropped unanswered is no permission to go on.
  ASSERT_TRUE(win::AddCertificateToUserStore(win::kUserRootStore, FromPem(chain.root_pem)->der()));
  // The root is trusted now, so the service's verdict is net::OK. Passing that on would let a
  // script that never answered approve the connection, so the dropped completion gives
  // net::ERR_FAILED instead, while a failing verdict is kept as it is.
  answer = Connect(&dropper, untrusted, "leaf.example");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error, net::ERR_FAILED);
}

}  // namespace
}  // namespace browser
