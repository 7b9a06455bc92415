/*
 * Keeps certificates as PEM files in per-user store folders and checks a leaf against the system
 * bundle plus the user's roots. Certificates pass between functions as DER strings and are parsed
 * into OpenSSL objects only for the work inside. A verification callback turns OpenSSL errors into
 * status bits and lets the check run on. Adding a certificate notifies nobody, so the caller sends
 * the notice, which runs this process's observers on the main thread.
 */
#include "engine/win/certificate_store.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/sha256.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/win/state_folder.h"

namespace win {
namespace {

constexpr char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";

struct X509Deleter {
  void operator()(X509* x509) const { X509_free(x509); }
};
using UniqueX509 = std::unique_ptr<X509, X509Deleter>;

// d2i_X509 moves `bytes` past what it read, so comparing it with the end of `der` finds leftovers.
// Null when `der` does not parse.
UniqueX509 ParseDer(std::string_view der) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  UniqueX509 x509(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())));
  // Trailing bytes mean it was not one certificate.
  if (x509 && bytes != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) return nullptr;
  return x509;
}

std::string ToDer(X509* x509) {
  unsigned char* der = nullptr;
  // Given a null output pointer, i2d_X509 allocates the buffer, which is copied and freed here.
  const int length = i2d_X509(x509, &der);
  if (length <= 0) return std::string();
  std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

// Every certificate of a PEM text.
std::vector<UniqueX509> ParsePem(const std::string& pem) {
  std::vector<UniqueX509> certificates;
  // The BIO reads `pem` in place. The loop stops at the first read that yields no certificate and
  // keeps those before it.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  while (X509* x509 = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) certificates.emplace_back(x509);
  BIO_free(bio);
  return certificates;
}

// Accepts one plain folder name: "Root" gives certificates/Root under the state folder, while ".."
// or "a/b" gives an empty path, which callers treat as no store.
base::FilePath StoreFolder(std::string_view store) {
  const base::FilePath state = StateFolder();
  if (state.empty() || store.empty() || store.find('/') != std::string_view::npos || store == "." || store == "..") {
    return base::FilePath();
  }
  return state.Append("certificates").Append(std::string(store));
}

// Related errors share a bit. An expired, untrusted self-signed leaf raises two errors and ends
// with 0x20 | 0x1 = 0x21.
uint32_t StatusBit(int error) {
  switch (error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
      return kCertTrustIsUntrustedRoot;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return kCertTrustIsPartialChain;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
      return kCertTrustIsNotSignatureValid;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      return kCertTrustIsNotTimeValid;
    case X509_V_ERR_CERT_REVOKED:
      return kCertTrustIsRevoked;
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
      return kCertTrustInvalidBasicConstraints;
    default:
      return kCertTrustIsNotValid;
  }
}

// Records every problem and lets the verification go on, so that the status holds all of them.
int CollectProblem(int ok, X509_STORE_CTX* context) {
  if (!ok) {
    auto* status = static_cast<uint32_t*>(X509_STORE_CTX_get_app_data(context));
    *status |= StatusBit(X509_STORE_CTX_get_error(context));
  }
  // Returning 1 overrides the error; 0 would end the verification at the first problem.
  return 1;
}

struct ObserverList {
  int next_id = 1;
  std::map<int, base::RepeatingClosure> observers;
};

ObserverList& Observers() {
  static base::NoDestructor<ObserverList> observers;
  return *observers;
}

}  // namespace

std::vector<std::string> ReadUserStore(std::string_view store) {
  std::vector<std::string> certificates;
  const base::FilePath folder = StoreFolder(store);
  if (folder.empty()) return certificates;
  std::error_code error;
  // With `error` given, a folder that cannot be opened yields an empty range instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder.value(), error)) {
    const base::FilePath file(entry.path().string());
    if (file.FinalExtension() != ".pem") continue;
    std::string pem;
    if (!base::ReadFileToString(file, &pem)) continue;
    for (const UniqueX509& x509 : ParsePem(pem)) certificates.push_back(ToDer(x509.get()));
  }
  return certificates;
}

bool AddCertificateToUserStore(std::string_view store, std::string_view der) {
  UniqueX509 x509 = ParseDer(der);
  const base::FilePath folder = StoreFolder(store);
  if (!x509 || folder.empty() || !base::CreateDirectory(folder)) return false;
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, x509.get());
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  // `data` points into the BIO's own memory, so the text is copied before the BIO is freed.
  const std::string pem(data, static_cast<size_t>(length));
  BIO_free(bio);
  const std::string name = base::HexEncode(crypto::SHA256HashString(der)) + ".pem";
  return base::WriteFileAtomically(folder.Append(name), pem);
}

CertificateChain BuildCertificateChain(std::string_view leaf, const std::vector<std::string>& intermediates) {
  CertificateChain chain;
  UniqueX509 leaf_x509 = ParseDer(leaf);
  if (!leaf_x509) {
    chain.status = kCertTrustIsNotValid;
    return chain;
  }
  X509_STORE* trust = X509_STORE_new();
  // The bundle's roots as DER, to tell them from the user's at the end; a root in both counts as
  // the system's.
  std::set<std::string> system_roots;
  std::string bundle;
  if (base::ReadFileToString(base::FilePath(kSystemBundle), &bundle)) {
    for (const UniqueX509& root : ParsePem(bundle)) {
      system_roots.insert(ToDer(root.get()));
      X509_STORE_add_cert(trust, root.get());
    }
  }
  for (const std::string& der : ReadUserStore(kUserRootStore)) {
    if (UniqueX509 root = ParseDer(der)) X509_STORE_add_cert(trust, root.get());
  }
  STACK_OF(X509)* untrusted = sk_X509_new_null();
  for (const std::string& der : intermediates) {
    // The stack owns what is pushed, hence release(); the trust store above takes its own
    // reference instead.
    if (X509* x509 = ParseDer(der).release()) sk_X509_push(untrusted, x509);
  }

  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, trust, leaf_x509.get(), untrusted);
  // A self-signed certificate's own signature is checked too: a forged one is not "only untrusted".
  X509_VERIFY_PARAM_set_flags(X509_STORE_CTX_get0_param(context), X509_V_FLAG_CHECK_SS_SIGNATURE);
  // The app data and the callback are set after X509_STORE_CTX_init, which resets the context, and
  // before the verification that uses them.
  X509_STORE_CTX_set_app_data(context, &chain.status);
  X509_STORE_CTX_set_verify_cb(context, &CollectProblem);
  // The callback overrides the problems it is told of, so a result other than 1 means the
  // verification itself failed; without this the status could read as no error.
  if (X509_verify_cert(context) != 1 && chain.status == kCertTrustNoError) chain.status = kCertTrustIsNotValid;
  // The chain is borrowed from the context, so it is copied out before the context is freed.
  if (STACK_OF(X509)* built = X509_STORE_CTX_get0_chain(context)) {
    for (int i = 0; i < sk_X509_num(built); ++i) chain.certificates.push_back(ToDer(sk_X509_value(built, i)));
  }
  chain.ends_in_system_root = !chain.certificates.empty() && system_roots.count(chain.certificates.back()) > 0;
  X509_STORE_CTX_free(context);
  sk_X509_pop_free(untrusted, X509_free);
  X509_STORE_free(trust);
  return chain;
}

int AddCertificatesChangedObserver(base::RepeatingClosure observer) {
  DCHECK_ON_MAIN_THREAD();
  ObserverList& list = Observers();
  list.observers.emplace(list.next_id, std::move(observer));
  return list.next_id++;
}

void RemoveCertificatesChangedObserver(int id) {
  DCHECK_ON_MAIN_THREAD();
  Observers().observers.erase(id);
}

void NotifyCertificatesChanged() {
  DCHECK_ON_MAIN_THREAD();
  // A copy: an observer may remove itself.
  const std::map<int, base::RepeatingClosure> observers = Observers().observers;
  // Runs in order of registration, as ids only grow. Because of the copy, an observer removed
  // during the notice is still run, and one added waits for the next.
  for (const auto& [id, observer] : observers) observer.Run();
}

}  // namespace win
