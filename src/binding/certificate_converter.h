#pragma once

// Certificates as scripts see them:
//   { data (PEM), issuer, issuerName, subject, subjectName, serialNumber (hex), validStart, validExpiry
//     (seconds since the Unix epoch), fingerprint, issuerCert (the next certificate of the chain, only when
//     there is one) }
// with issuer and subject as { commonName, organizations, organizationUnits, locality, state, country }.
//
// Reading one back takes "data" (the first certificate of the PEM text) and, through "issuerCert", the chain
// above it. An "issuerCert" that does not convert is ignored, except that a chain nested deeper than
// kMaxIssuerDepth (a cycle, say) fails the whole conversion.

#include <v8.h>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/cert_verify_request.h"
#include "engine/net/x509_certificate.h"
#include "src/binding/converter.h"

namespace binding {

inline constexpr int kMaxIssuerDepth = 16;

template <>
struct Converter<scoped_refptr<net::X509Certificate>> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const scoped_refptr<net::X509Certificate>& certificate);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, scoped_refptr<net::X509Certificate>* out);
};

template <>
struct Converter<net::CertPrincipal> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const net::CertPrincipal& principal);
};

// { hostname, certificate, validatedCertificate, isIssuedByKnownRoot, verificationResult, errorCode }
template <>
struct Converter<net::CertVerifyRequest> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const net::CertVerifyRequest& request);
};

}  // namespace binding
