/*
 * Runs tables of cases through the two checks of a fetch, CheckRequestStart for the request and
 * CheckResponseRead for its answer. Each row names the document, the URL, the API, the mode and
 * the refusal expected, and the texts are compared word for word because they differ by cause. The
 * document's origin is derived from its URL in both tables. The last test pins how that origin is
 * written, which the expected messages of the second table rely on.
 */
#include "engine/renderer/web/cors_read_check.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

// One row for CheckRequestStart: `document` is the URL of the asking page and `url` is what it
// asks for.
struct StartCase {
  const char* document;
  const char* url;
  FetchApi api;
  FetchMode mode;
  // Empty: allowed.
  const char* refusal;
};

// The file document may ask for file, data and https URLs, while the https and data documents are
// refused a file URL. Another origin is no reason to refuse a start under kCors; under kSameOrigin
// it is.
TEST(CorsReadCheckTest, RequestsStartOnlyForSchemesAndOriginsTheyMayAskFor) {
  const StartCase cases[] = {
      {"file:///app/index.html", "file:///app/data.json", FetchApi::kFetch, FetchMode::kCors, ""},
      {"file:///app/index.html", "data:text/plain,x", FetchApi::kFetch, FetchMode::kSameOrigin, ""},
      {"file:///app/index.html", "https://a.test/x", FetchApi::kFetch, FetchMode::kCors, ""},
      {"https://a.test/", "file:///etc/hostname", FetchApi::kFetch, FetchMode::kCors,
       "Not allowed to load local resource: file:///etc/hostname"},
      {"data:text/html,x", "file:///etc/hostname", FetchApi::kXmlHttpRequest, FetchMode::kCors,
       "Not allowed to load local resource: file:///etc/hostname"},
      {"https://a.test/", "unregistered://host/x", FetchApi::kFetch, FetchMode::kCors,
       "Fetch API cannot load unregistered://host/x. URL scheme \"unregistered\" is not supported."},
      {"https://a.test/", "https://b.test/x", FetchApi::kFetch, FetchMode::kSameOrigin,
       "Fetch API cannot load https://b.test/x. Request mode is \"same-origin\" but the URL's origin is not same "
       "as the request origin https://a.test."},
  };
  for (const StartCase& c : cases) {
    const net::Url document(c.document);
    const FetchDecision decision =
        CheckRequestStart(document, net::Origin::Create(document), net::Url(c.url), c.api, c.mode);
    // An absent refusal reads as an empty text, which is how the rows write "allowed".
    EXPECT_EQ(decision.refusal.value_or(""), c.refusal) << c.document << " asking for " << c.url;
  }
}

// One row for CheckResponseRead. Here `refusal` is only the end of the message; the loop puts the
// common opening before it.
struct ReadCase {
  const char* document;
  const char* response_url;
  // The Access-Control-Allow-Origin value; null for none.
  const char* allow_origin;
  FetchApi api;
  FetchMode mode;
  // Compared only when the read is allowed; a refused row's value is not looked at.
  ResponseTainting tainting;
  const char* refusal;
};

// The mode alone does not decide: under kNoCors, fetch may have the other origin's answer as
// opaque, while XMLHttpRequest is refused for want of the header. The file document reads with an
// allowed origin of "null" because that is how its own origin is written.
TEST(CorsReadCheckTest, AnswersOfOtherOriginsAreReadOnlyWhenTheyAllowTheDocumentsOrigin) {
  const char* no_header = "No 'Access-Control-Allow-Origin' header is present on the requested resource.";
  const ReadCase cases[] = {
      {"file:///app/index.html", "file:///app/data.json", nullptr, FetchApi::kFetch, FetchMode::kCors,
       ResponseTainting::kBasic, ""},
      {"https://a.test/", "https://a.test/x", nullptr, FetchApi::kXmlHttpRequest, FetchMode::kCors,
       ResponseTainting::kBasic, ""},
      {"https://a.test/", "data:text/plain,x", nullptr, FetchApi::kFetch, FetchMode::kCors, ResponseTainting::kBasic,
       ""},
      {"https://a.test/", "https://b.test/x", "*", FetchApi::kFetch, FetchMode::kCors, ResponseTainting::kCors, ""},
      {"https://a.test/", "https://b.test/x", "https://a.test", FetchApi::kFetch, FetchMode::kCors,
       ResponseTainting::kCors, ""},
      {"file:///app/index.html", "https://b.test/x", "null", FetchApi::kFetch, FetchMode::kCors,
       ResponseTainting::kCors, ""},
      {"https://a.test/", "https://b.test/x", nullptr, FetchApi::kFetch, FetchMode::kNoCors, ResponseTainting::kOpaque,
       ""},
      {"https://a.test/", "https://b.test/x", nullptr, FetchApi::kFetch, FetchMode::kCors, ResponseTainting::kCors,
       no_header},
      {"https://a.test/", "https://b.test/x", nullptr, FetchApi::kXmlHttpRequest, FetchMode::kNoCors,
       ResponseTainting::kCors, no_header},
      {"https://a.test/", "https://b.test/x", "https://c.test", FetchApi::kFetch, FetchMode::kCors,
       ResponseTainting::kCors,
       "The 'Access-Control-Allow-Origin' header has a value 'https://c.test' that is not equal to the supplied "
       "origin."},
      {"https://a.test/", "file:///app/x", nullptr, FetchApi::kFetch, FetchMode::kCors, ResponseTainting::kCors,
       "Cross origin requests are only supported for protocol schemes: http, data, https."},
  };
  for (const ReadCase& c : cases) {
    const net::Url document(c.document);
    ResourceFetchResponse response;
    response.status = 200;
    response.url = net::Url(c.response_url);
    // Null leaves the header out altogether, which gives a different refusal from a header with
    // the wrong value.
    if (c.allow_origin) response.headers.emplace_back("access-control-allow-origin", c.allow_origin);
    const FetchDecision decision =
        CheckResponseRead(net::Origin::Create(document), response.url, response, c.api, c.mode);
    const std::string expected =
        *c.refusal ? std::string("Access to ") + (c.api == FetchApi::kFetch ? "fetch" : "XMLHttpRequest") + " at '" +
                         c.response_url + "' from origin '" + OriginHeaderValue(net::Origin::Create(document)) +
                         "' has been blocked by CORS policy: " + c.refusal
                   : "";
    EXPECT_EQ(decision.refusal.value_or(""), expected) << c.document << " reading " << c.response_url;
    if (!decision.refusal) {
      EXPECT_EQ(decision.tainting, c.tainting) << c.document << " reading " << c.response_url;
    }
  }
}

TEST(CorsReadCheckTest, FileAndOpaqueDocumentsSendTheNullOrigin) {
  EXPECT_EQ(OriginHeaderValue(net::Origin::Create(net::Url("file:///app/index.html"))), "null");
  EXPECT_EQ(OriginHeaderValue(net::Origin::Create(net::Url("data:text/html,x"))), "null");
  // A port that is not the scheme's default stays in the value, while the path is dropped.
  EXPECT_EQ(OriginHeaderValue(net::Origin::Create(net::Url("https://a.test:8443/x"))), "https://a.test:8443");
}

}  // namespace
}  // namespace web
