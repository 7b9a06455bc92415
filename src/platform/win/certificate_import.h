#pragma once

// The dialog module's certificate import on this platform: no dialog; a certificate whose chain fails only
// because its root is not trusted is added to the user's root store, which every later process and run
// trusts (not as a known root). The promise resolves once the certificate is added or when its chain is
// trusted already (nothing added); anything else adds nothing and rejects with why.
//
//   v8::Local<v8::Promise> done = browser::ImportCertificateToUserStore(isolate, certificate);

#include <v8.h>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/x509_certificate.h"

namespace platform_win {

inline constexpr char kCertificateChainErrorPrefix[] = "The certificate was not added: its chain has the errors ";
inline constexpr char kCertificateStoreFailedMessage[] = "The certificate could not be added to the user's store";

// Main thread; the certificate with its intermediates.
v8::Local<v8::Promise> ImportCertificateToUserStore(v8::Isolate* isolate,
                                                    const scoped_refptr<net::X509Certificate>& certificate);

}  // namespace platform_win
