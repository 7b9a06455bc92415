/*
 * Turns certificate chains into nested script objects and back. Going out, an object carries the
 * next certificate of the chain under issuerCert, made by the converter running again on a chain
 * one shorter. Coming in, ReadCertificate climbs the same nesting and flattens it into a leaf with
 * a list of intermediates. Only the PEM text and issuerCert are read back, so changes a script
 * makes to names, dates or the fingerprint have no effect.
 */
#include "src/binding/certificate_converter.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/base/strings/string_number_conversions.h"
#include "src/binding/dictionary.h"
#include "src/binding/time_converter.h"

namespace binding {

namespace {

// The two failures differ for an issuer: kNotACertificate merely ends the chain below it, while
// kTooDeep fails the whole conversion.
enum class ReadResult { kCertificate, kNotACertificate, kTooDeep };

ReadResult ReadCertificate(v8::Isolate* isolate, v8::Local<v8::Value> value, int depth,
                           scoped_refptr<net::X509Certificate>* out) {
  // The leaf has depth 0, so with a limit of 16 a chain of 17 certificates converts, and whatever
  // value sits at depth 17 fails. This also ends the recursion for an object that is its own
  // issuer.
  if (depth > kMaxIssuerDepth) return ReadResult::kTooDeep;
  if (value.IsEmpty() || !value->IsObject()) return ReadResult::kNotACertificate;
  // Each level frees its own handles; the result is a reference-counted certificate, so no handle
  // has to escape.
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();

  // Inherited keys count: the object may be a certificate handed out earlier and extended.
  v8::Local<v8::Value> data;
  std::string pem;
  if (!object->Get(context, gin::StringToSymbol(isolate, "data")).ToLocal(&data) ||
      !Converter<std::string>::FromScript(isolate, data, &pem)) {
    return ReadResult::kNotACertificate;
  }
  std::vector<scoped_refptr<net::X509Certificate>> certificates =
      net::X509Certificate::CreateCertificateListFromPem(pem);
  if (certificates.empty()) return ReadResult::kNotACertificate;
  // Further certificates in the same PEM text are not used; those above the leaf come from
  // issuerCert.
  scoped_refptr<net::X509Certificate> leaf = certificates.front();

  v8::Local<v8::String> issuer_key = gin::StringToSymbol(isolate, "issuerCert");
  v8::Local<v8::Value> issuer_value;
  scoped_refptr<net::X509Certificate> issuer;
  // The Has test matters at the depth limit: without it the undefined of a missing key would be
  // passed on at depth 17, and a chain of exactly 17 certificates would be rejected.
  if (object->Has(context, issuer_key).FromMaybe(false) && object->Get(context, issuer_key).ToLocal(&issuer_value)) {
    ReadResult issuer_result = ReadCertificate(isolate, issuer_value, depth + 1, &issuer);
    // Handed up through all levels, so a script gets a failure and not a silently shortened chain.
    if (issuer_result == ReadResult::kTooDeep) return ReadResult::kTooDeep;
    if (issuer_result == ReadResult::kNotACertificate) issuer = nullptr;
  }
  if (!issuer) {
    *out = std::move(leaf);
    return ReadResult::kCertificate;
  }
  // The issuer goes in stripped of its own intermediates, which then follow it in order. For leaf
  // L with issuer I, itself issued by R, the list becomes I, R.
  std::vector<scoped_refptr<net::X509Certificate>> intermediates = {
      net::X509Certificate::CreateWithIntermediates(*issuer, {})};
  for (const scoped_refptr<net::X509Certificate>& above : issuer->intermediates()) intermediates.push_back(above);
  *out = net::X509Certificate::CreateWithIntermediates(*leaf, std::move(intermediates));
  return ReadResult::kCertificate;
}

}  // namespace

v8::Local<v8::Value> Converter<net::CertPrincipal>::ToScript(v8::Isolate* isolate,
                                                             const net::CertPrincipal& principal) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("commonName", principal.common_name);
  dict.Set("organizations", principal.organization_names);
  dict.Set("organizationUnits", principal.organization_unit_names);
  dict.Set("locality", principal.locality_name);
  dict.Set("state", principal.state_or_province_name);
  dict.Set("country", principal.country_name);
  return scope.Escape(dict.GetHandle());
}

v8::Local<v8::Value> Converter<scoped_refptr<net::X509Certificate>>::ToScript(
    v8::Isolate* isolate, const scoped_refptr<net::X509Certificate>& certificate) {
  // A missing certificate is null in script, which also covers the certificate fields of a verify
  // request.
  if (!certificate) return v8::Null(isolate);
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("data", certificate->GetPemEncoded());
  dict.Set("issuer", certificate->issuer());
  dict.Set("issuerName", certificate->issuer().GetDisplayName());
  dict.Set("subject", certificate->subject());
  dict.Set("subjectName", certificate->subject().GetDisplayName());
  dict.Set("serialNumber", base::HexEncode(certificate->serial_number()));
  dict.Set("validStart", TimeToRecordSeconds(certificate->valid_start()));
  dict.Set("validExpiry", TimeToRecordSeconds(certificate->valid_expiry()));
  dict.Set("fingerprint", certificate->CalculateFingerprint256());
  const std::vector<scoped_refptr<net::X509Certificate>>& intermediates = certificate->intermediates();
  if (!intermediates.empty()) {
    scoped_refptr<net::X509Certificate> issuer = net::X509Certificate::CreateWithIntermediates(
        *intermediates.front(), {intermediates.begin() + 1, intermediates.end()});
    dict.Set("issuerCert", issuer);
  }
  return scope.Escape(dict.GetHandle());
}

bool Converter<scoped_refptr<net::X509Certificate>>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                                scoped_refptr<net::X509Certificate>* out) {
  scoped_refptr<net::X509Certificate> certificate;
  // On failure the caller's certificate is left untouched.
  if (ReadCertificate(isolate, value, 0, &certificate) != ReadResult::kCertificate) return false;
  *out = std::move(certificate);
  return true;
}

v8::Local<v8::Value> Converter<net::CertVerifyRequest>::ToScript(v8::Isolate* isolate,
                                                                 const net::CertVerifyRequest& request) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("hostname", request.hostname);
  // Both certificates of the request are converted with their full issuer chains.
  dict.Set("certificate", request.certificate);
  dict.Set("validatedCertificate", request.validated_certificate);
  dict.Set("isIssuedByKnownRoot", request.is_issued_by_known_root);
  dict.Set("verificationResult", request.verification_result);
  dict.Set("errorCode", request.error_code);
  return scope.Escape(dict.GetHandle());
}

}  // namespace binding
