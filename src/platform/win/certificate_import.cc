/*
 * Decides whether a certificate may join the user's root store by building its chain first and
 * acting on the resulting status. Each path settles the promise before returning its handle, so
 * callers receive a promise that is already resolved or rejected.
 */
#include "src/platform/win/certificate_import.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/win/certificate_store.h"
#include "src/binding/promise.h"

namespace platform_win {

v8::Local<v8::Promise> ImportCertificateToUserStore(v8::Isolate* isolate,
                                                    const scoped_refptr<net::X509Certificate>& certificate) {
  binding::Promise<void> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  std::vector<std::string> intermediates;
  for (const scoped_refptr<net::X509Certificate>& intermediate : certificate->intermediates()) {
    intermediates.push_back(intermediate->der());
  }
  const uint32_t status = win::BuildCertificateChain(certificate->der(), intermediates).status;
  if (status == win::kCertTrustNoError) {
    promise.Resolve();
    return handle;
  }
  // Only a root that is not trusted is the user's to decide; a forged signature or any further problem is not.
  if (status != win::kCertTrustIsUntrustedRoot) {
    // Ten characters at most ("0x" and eight hex digits) plus the terminator make 11 bytes, so 16
    // hold any 32-bit status.
    char bits[16];
    std::snprintf(bits, sizeof(bits), "0x%x", status);
    promise.RejectWithErrorMessage(kCertificateChainErrorPrefix + std::string(bits));
    return handle;
  }
  if (!win::AddCertificateToUserStore(win::kUserRootStore, certificate->der())) {
    promise.RejectWithErrorMessage(kCertificateStoreFailedMessage);
    return handle;
  }
  // Reached only after the store accepted the certificate; a trusted chain or a failure announces
  // no change.
  win::NotifyCertificatesChanged();
  promise.Resolve();
  return handle;
}

}  // namespace platform_win
