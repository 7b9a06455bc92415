// Adding made-up certificates to the user's root store: only a chain whose one problem is its untrusted root
// is added, once however often it is asked; a trusted chain resolves with nothing added; anything else
// rejects.

#include "src/platform/win/certificate_import.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/net/cert_verifier.h"
#include "engine/net/net_errors.h"
#include "engine/win/certificate_store.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/test_certificates.h"

namespace platform_win {
namespace {

using testing_support::TestCertificateFactory;

scoped_refptr<net::X509Certificate> FromPem(const std::string& leaf, const std::vector<std::string>& rest = {}) {
  auto certificate = net::X509Certificate::CreateCertificateListFromPem(leaf).at(0);
  std::vector<scoped_refptr<net::X509Certificate>> intermediates;
  for (const std::string& pem : rest) {
    intermediates.push_back(net::X509Certificate::CreateCertificateListFromPem(pem).at(0));
  }
  return net::X509Certificate::CreateWithIntermediates(*certificate, std::move(intermediates));
}

class CertificateImportTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state_.CreateUniqueTempDir());
    state_home_.emplace("XDG_STATE_HOME", state_.GetPath().value());
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    notices_ = win::AddCertificatesChangedObserver(base::BindRepeating([](int* count) { ++*count; }, &notice_count_));
  }

  void TearDown() override {
    win::RemoveCertificatesChangedObserver(notices_);
    BindingTest::TearDown();
  }

  // "resolved" or "rejected: <message>".
  std::string Import(const scoped_refptr<net::X509Certificate>& certificate) {
    SetGlobal("imported", ImportCertificateToUserStore(isolate(), certificate));
    Run("imported.then(() => globalThis.outcome = 'resolved', (e) => globalThis.outcome = `rejected: ${e.message}`)");
    RunPendingTasks();
    return RunToString("outcome");
  }

  base::ScopedTempDir state_;
  std::optional<testing_support::ScopedEnvironmentVariable> state_home_;
  int notices_ = 0;
  int notice_count_ = 0;
};

TEST_F(CertificateImportTest, AnUntrustedSelfSignedCertificateIsAddedOnceAndThenVerifies) {
  const auto self_signed = FromPem(TestCertificateFactory::MakeSelfSigned("self.example"));
  net::CertVerifyResult result;
  EXPECT_EQ(net::VerifyCertificate(*self_signed, "self.example", &result), net::ERR_CERT_AUTHORITY_INVALID);

  EXPECT_EQ(Import(self_signed), "resolved");
  EXPECT_EQ(Import(self_signed), "resolved");  // trusted now: nothing more to add
  EXPECT_EQ(win::ReadUserStore(win::kUserRootStore), std::vector<std::string>{self_signed->der()});
  EXPECT_EQ(notice_count_, 1);
  // A replace keeps one copy too.
  ASSERT_TRUE(win::AddCertificateToUserStore(win::kUserRootStore, self_signed->der()));
  EXPECT_EQ(win::ReadUserStore(win::kUserRootStore).size(), 1u);

  EXPECT_EQ(net::VerifyCertificate(*self_signed, "self.example", &result), net::OK);
  EXPECT_FALSE(result.is_issued_by_known_root);
}

TEST_F(CertificateImportTest, ATrustedChainAddsNothingAndAForgedOrPartialOneRejects) {
  const testing_support::TestChain chain = TestCertificateFactory::MakeChain();
  ASSERT_TRUE(win::AddCertificateToUserStore(win::kUserRootStore, FromPem(chain.root_pem)->der()));
  const struct {
    scoped_refptr<net::X509Certificate> certificate;
    const char* outcome;
  } cases[] = {
      {FromPem(chain.leaf_pem, {chain.intermediate_pem}), "resolved"},
      // Signed by another key than its own: an untrusted root and a bad signature together.
      {FromPem(TestCertificateFactory::MakeSelfSigned("forged.example", /*forged=*/true)),
       "rejected: The certificate was not added: its chain has the errors 0x28"},
      // Its issuer is in no store: the chain cannot be built.
      {FromPem(chain.leaf_pem), "rejected: The certificate was not added: its chain has the errors 0x10000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Import(c.certificate), c.outcome);
  EXPECT_EQ(win::ReadUserStore(win::kUserRootStore).size(), 1u);
  EXPECT_EQ(notice_count_, 0);
}

}  // namespace
}  // namespace platform_win
