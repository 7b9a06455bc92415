// Certificates, header collections and the network service's small records as script objects.

#include "src/binding/network_record_converter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/x509_certificate.h"
#include "src/binding/certificate_converter.h"
#include "src/binding/http_headers_converter.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/test_certificates.h"

namespace binding {
namespace {

using NetworkRecordConverterTest = testing_support::BindingTest;

// Returns the first certificate of the text, or null if the text holds none.
scoped_refptr<net::X509Certificate> FromPem(const std::string& pem) {
  auto list = net::X509Certificate::CreateCertificateListFromPem(pem);
  return list.empty() ? nullptr : list.front();
}

// Writing nests the chain, with each certificate holding its issuer in issuerCert, while reading
// flattens it again into a leaf with a list of intermediates. The test goes both ways and compares
// the PEM texts, so a lost or reordered certificate is noticed.
TEST_F(NetworkRecordConverterTest, ACertificateChainBecomesNestedObjectsAndReadsBack) {
  testing_support::TestChain chain = testing_support::TestCertificateFactory::MakeChain();
  scoped_refptr<net::X509Certificate> leaf = FromPem(chain.leaf_pem);
  ASSERT_TRUE(leaf);
  scoped_refptr<net::X509Certificate> full =
      net::X509Certificate::CreateWithIntermediates(*leaf, {FromPem(chain.intermediate_pem), FromPem(chain.root_pem)});
  SetGlobal("cert", ConvertToScript(isolate(), full));
  SetGlobal("pems", ConvertToScript(isolate(),
                                    std::vector<std::string>{chain.leaf_pem, chain.intermediate_pem, chain.root_pem}));

  EXPECT_EQ(RunToString("Object.keys(cert).join()"),
            "data,issuer,issuerName,subject,subjectName,serialNumber,validStart,validExpiry,fingerprint,issuerCert");
  // The root ends the nesting: it has no issuerCert property at all, rather than one set to null.
  EXPECT_EQ(RunToString("Object.keys(cert.issuerCert.issuerCert).join()"),
            "data,issuer,issuerName,subject,subjectName,serialNumber,validStart,validExpiry,fingerprint");
  EXPECT_TRUE(
      RunToBool("cert.data === pems[0] && cert.issuerCert.data === pems[1] && "
                "cert.issuerCert.issuerCert.data === pems[2]"));
  EXPECT_EQ(RunToString("JSON.stringify(cert.subject)"),
            R"({"commonName":"leaf.example","organizations":["Leaf Org","Leaf Second Org"],)"
            R"("organizationUnits":["leaf.example Unit"],"locality":"Dunedin","state":"Otago","country":"NZ"})");
  EXPECT_EQ(RunToString("[cert.subjectName, cert.issuerName, cert.issuerCert.issuerName].join()"),
            "leaf.example,Test Intermediate,Test Root");
  EXPECT_EQ(RunToString("cert.serialNumber"), "1234abcd");
  EXPECT_EQ(RunToNumber("cert.validStart"), testing_support::TestCertificateFactory::kNotBefore);
  EXPECT_EQ(RunToNumber("cert.validExpiry"), testing_support::TestCertificateFactory::kNotAfter);
  EXPECT_EQ(RunToString("cert.fingerprint"), full->CalculateFingerprint256());
  // A SHA-256 digest has 32 bytes. Base64 turns the first 30 into 40 characters and the last 2
  // into 3 more plus one "=", hence 43 characters and the padding.
  EXPECT_TRUE(RunToBool("/^sha256\\/[A-Za-z0-9+/]{43}=$/.test(cert.fingerprint)"));

  scoped_refptr<net::X509Certificate> back;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("cert").ToLocalChecked(), &back));
  // Compares the leaf alone; the chain is checked separately below, nearest issuer first.
  EXPECT_TRUE(back->EqualsExcludingChain(*leaf));
  ASSERT_EQ(back->intermediates().size(), 2u);
  EXPECT_EQ(back->intermediates()[0]->GetPemEncoded(), chain.intermediate_pem);
  EXPECT_EQ(back->intermediates()[1]->GetPemEncoded(), chain.root_pem);
  // The chain hangs on the leaf alone, so an intermediate read back carries no list of its own.
  EXPECT_TRUE(back->intermediates()[0]->intermediates().empty());
}

TEST_F(NetworkRecordConverterTest, CertificatesThatDoNotReadBack) {
  testing_support::TestChain chain = testing_support::TestCertificateFactory::MakeChain();
  SetGlobal("pem", ConvertToScript(isolate(), chain.leaf_pem));
  // looped is its own issuer, so following it has no natural end. deep(n) wraps a certificate n
  // times and so has n issuers above the outermost one. Every level repeats the same leaf, so
  // these cases depend on the shape of the objects and not on who issued whom.
  Run(R"(
    globalThis.looped = { data: pem }; looped.issuerCert = looped;
    globalThis.deep = (levels) => { let c = { data: pem }; for (let i = 0; i < levels; ++i) c = { data: pem, issuerCert: c }; return c; };
  )");
  // An issuer that cannot be read is dropped and the certificate still converts, but a chain with
  // more than 16 issuers is refused as a whole instead of being cut short. The self-referring
  // object is refused too.
  struct Case {
    const char* source;
    bool converts;
    size_t intermediates;
  } cases[] = {
      {"({ data: pem })", true, 0},
      {"({ data: pem, issuerCert: 'junk' })", true, 0},  // an issuer that does not convert is ignored
      {"({ data: pem, issuerCert: { data: 'not pem' } })", true, 0},
      {"Object.create({ data: pem })", true, 0},  // "data" may be inherited
      {"deep(16)", true, 16},
      {"deep(17)", false, 0},
      {"looped", false, 0},
      {"({ data: 'not pem' })", false, 0},
      {"({})", false, 0},
      {"pem", false, 0},
  };
  for (const Case& c : cases) {
    scoped_refptr<net::X509Certificate> certificate;
    EXPECT_EQ(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &certificate), c.converts) << c.source;
    // Guarded because a refused conversion leaves the pointer null.
    if (c.converts) EXPECT_EQ(certificate->intermediates().size(), c.intermediates) << c.source;
  }
}

// Both certificates are written as full certificate objects, and the negative error code passes
// through unchanged.
TEST_F(NetworkRecordConverterTest, VerificationRequests) {
  testing_support::TestChain chain = testing_support::TestCertificateFactory::MakeChain();
  net::CertVerifyRequest request;
  request.hostname = "leaf.example";
  request.certificate = FromPem(chain.leaf_pem);
  request.validated_certificate = FromPem(chain.leaf_pem);
  request.is_issued_by_known_root = false;
  request.verification_result = "net::ERR_CERT_AUTHORITY_INVALID";
  request.error_code = -202;
  SetGlobal("request", ConvertToScript(isolate(), request));
  EXPECT_EQ(RunToString("Object.keys(request).join()"),
            "hostname,certificate,validatedCertificate,isIssuedByKnownRoot,verificationResult,errorCode");
  EXPECT_EQ(RunToString("[request.certificate.subjectName, request.errorCode, request.isIssuedByKnownRoot].join()"),
            "leaf.example,-202,false");
}

// Writing groups by lower-cased name, so "A" and "a" share one entry whose values keep the order
// they were added in, even with another header between them.
TEST_F(NetworkRecordConverterTest, ResponseHeadersCollectTheValuesOfEachName) {
  auto headers = base::MakeRefCounted<net::HttpResponseHeaders>();
  headers->AddHeader("A", "1");
  headers->AddHeader("Content-Type", "text/html");
  headers->AddHeader("a", "2");
  SetGlobal("headers", ConvertToScript(isolate(), headers));
  EXPECT_EQ(RunToString("JSON.stringify(headers)"), R"({"a":["1","2"],"content-type":["text/html"]})");
  // A null collection is written as an empty object, so script can index the result without a null
  // check.
  SetGlobal("none", ConvertToScript(isolate(), scoped_refptr<net::HttpResponseHeaders>()));
  EXPECT_EQ(RunToString("JSON.stringify(none)"), "{}");

  // Reading keeps the spelling of the names and makes one header line for each array element.
  // Numbers become text, so Age: 5 reads as "5" and the 7 in Via as "7".
  scoped_refptr<net::HttpResponseHeaders> read;
  ASSERT_TRUE(ConvertFromScript(
      isolate(), Run("({ 'Set-Cookie': ['x=1', 'y=2'], Age: 5, Via: ['a', 7] })").ToLocalChecked(), &read));
  std::string lines;
  for (const auto& header : read->headers()) lines += header.name + "=" + header.value + ";";
  EXPECT_EQ(lines, "Set-Cookie=x=1;Set-Cookie=y=2;Age=5;Via=a;Via=7;");

  Run("globalThis.throwing = { toString() { throw new Error('no'); } };");
  // One unacceptable entry refuses the whole object, even if another value in the same list is
  // fine. Values may not contain line breaks or zero characters, which would let one value pose as
  // several header lines; names may not be empty or contain a space or colon.
  for (const char* source :
       {"({ a: 'one\\r\\nInjected: two' })", "({ a: ['fine', 'bad\\n'] })", "({ a: 'nul\\0' })",
        "({ 'bad name': 'x' })", "({ 'x:y': 'x' })", "({ '': 'x' })", "({ a: throwing })", "'A: 1'", "null"}) {
    scoped_refptr<net::HttpResponseHeaders> untouched;
    // The throwing toString leaves an exception pending. A try-catch for each source keeps it from
    // reaching the next conversion.
    v8::TryCatch try_catch(isolate());
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &untouched)) << source;
    EXPECT_FALSE(untouched) << source;
  }
}

// Request headers are read more leniently than response headers: an entry that is not a valid
// header is left out and the conversion goes on. Values must be strings here, so the number and
// the list are skipped along with the bad name and the value with a line break, which leaves one
// of five.
TEST_F(NetworkRecordConverterTest, RequestHeadersKeepTheirOrderAndSkipWhatIsNotAHeader) {
  net::HttpRequestHeaders headers;
  headers.SetHeader("User-Agent", "test");
  headers.SetHeader("Accept", "*/*");
  SetGlobal("headers", ConvertToScript(isolate(), headers));
  EXPECT_EQ(RunToString("JSON.stringify(headers)"), R"({"User-Agent":"test","Accept":"*/*"})");

  net::HttpRequestHeaders read;
  ASSERT_TRUE(ConvertFromScript(
      isolate(),
      Run("({ Accept: 'a', Count: 3, List: ['x'], 'X-Bad': 'v\\r\\nInjected: 1', 'bad name': 'v' })").ToLocalChecked(),
      &read));
  ASSERT_EQ(read.headers().size(), 1u);
  // The lookup ignores case, as the header was read as "Accept".
  EXPECT_EQ(read.GetHeader("accept"), "a");
  // An array is refused even though it is an object in script.
  EXPECT_FALSE(ConvertFromScript(isolate(), Run("['Accept']").ToLocalChecked(), &read));
}

// Plain records become objects whose properties appear in the order of the expected JSON texts,
// and unset flags are written as false rather than left out.
TEST_F(NetworkRecordConverterTest, SmallRecords) {
  net::AuthChallengeInfo challenge{true, "basic", "proxy.example", 3128, "office"};
  SetGlobal("challenge", ConvertToScript(isolate(), challenge));
  EXPECT_EQ(RunToString("JSON.stringify(challenge)"),
            R"({"isProxy":true,"scheme":"basic","host":"proxy.example","port":3128,"realm":"office"})");

  SetGlobal("version", ConvertToScript(isolate(), net::HttpVersion{1, 1}));
  EXPECT_EQ(RunToString("JSON.stringify(version)"), R"({"major":1,"minor":1})");

  net::RedirectInfo redirect;
  redirect.status_code = 302;
  redirect.new_method = "GET";
  redirect.new_url = net::Url("https://a.b.example.co.uk/next?q=1");
  // The site is the scheme with the registrable domain. Since co.uk is a public suffix,
  // a.b.example.co.uk shortens to example.co.uk, and the path and query are dropped.
  redirect.new_site_for_cookies = net::SiteForCookies::FromUrl(redirect.new_url);
  redirect.new_referrer = "https://from.example/";
  redirect.is_signed_exchange_fallback_redirect = true;
  SetGlobal("redirect", ConvertToScript(isolate(), redirect));
  EXPECT_EQ(RunToString("JSON.stringify(redirect)"),
            R"({"statusCode":302,"newMethod":"GET","newUrl":"https://a.b.example.co.uk/next?q=1",)"
            R"("newSiteForCookies":"https://example.co.uk/","newReferrer":"https://from.example/",)"
            R"("insecureSchemeWasUpgraded":false,"isSignedExchangeFallbackRedirect":true})");
  // An IP address has no registrable domain, so it is kept whole, without the port. The
  // single-label localhost is kept in the same way.
  EXPECT_EQ(net::SiteForCookies::FromUrl(net::Url("http://127.0.0.1:8080/")).RepresentativeUrl().spec(),
            "http://127.0.0.1/");
  EXPECT_EQ(net::SiteForCookies::FromUrl(net::Url("http://localhost/")).RepresentativeUrl().spec(),
            "http://localhost/");
}

// The ports 80 and 443 must not appear in the output. An empty address still gives an object, with
// an empty string and the family "unspec".
TEST_F(NetworkRecordConverterTest, EndpointsWriteAddressAndFamilyOnly) {
  struct Case {
    net::IPEndPoint endpoint;
    const char* expected;
  } cases[] = {
      {{net::IPAddress::FromString("127.0.0.1"), 80}, R"({"address":"127.0.0.1","family":"ipv4"})"},
      {{net::IPAddress::FromString("::1"), 443}, R"({"address":"::1","family":"ipv6"})"},
      {{net::IPAddress(), 0}, R"({"address":"","family":"unspec"})"},
  };
  for (const Case& c : cases) {
    SetGlobal("endpoint", ConvertToScript(isolate(), c.endpoint));
    EXPECT_EQ(RunToString("JSON.stringify(endpoint)"), c.expected);
  }
}

// An unknown name does not fail the conversion but leaves that option at its default, so
// cacheUsage 'sometimes' ends as kAllowed.
TEST_F(NetworkRecordConverterTest, ResolveOptionsKeepDefaultsForUnknownNames) {
  std::unique_ptr<net::ResolveHostParameters> parameters;
  ASSERT_TRUE(ConvertFromScript(
      isolate(),
      Run("({ queryType: 'AAAA', source: 'localOnly', cacheUsage: 'sometimes', secureDnsPolicy: 'disable' })")
          .ToLocalChecked(),
      &parameters));
  EXPECT_EQ(parameters->dns_query_type, net::DnsQueryType::kAAAA);
  EXPECT_EQ(parameters->source, net::ResolveHostParameters::Source::kLocalOnly);
  EXPECT_EQ(parameters->cache_usage, net::ResolveHostParameters::CacheUsage::kAllowed);
  EXPECT_EQ(parameters->secure_dns_policy, net::ResolveHostParameters::SecureDnsPolicy::kDisable);

  // Reuses the pointer on purpose: the query type falls back to kUnspecified rather than keeping
  // kAAAA from the first call, so each conversion starts again from the defaults.
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("({ queryType: 'aaaa', cacheUsage: 'staleAllowed' })").ToLocalChecked(),
                                &parameters));
  EXPECT_EQ(parameters->dns_query_type, net::DnsQueryType::kUnspecified);  // names are exact
  EXPECT_EQ(parameters->cache_usage, net::ResolveHostParameters::CacheUsage::kStaleAllowed);

  // Values that are not objects are refused, and no parameters are allocated into the caller's
  // pointer.
  for (const char* source : {"'dns'", "null", "5"}) {
    std::unique_ptr<net::ResolveHostParameters> untouched;
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &untouched)) << source;
    EXPECT_FALSE(untouched) << source;
  }
}

}  // namespace
}  // namespace binding
