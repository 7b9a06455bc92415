/*
 * Checks how a request is rewritten when its server answers with a redirect, and how HTTP status
 * lines are built and read back. The redirect tests work in two steps: ComputeRedirectInfo derives
 * the new method and URL and leaves the request as it is, then UpdateRequestForRedirect applies
 * that result to the request in place. The status tests hand the output of MakeHttpStatusLine to
 * HttpResponseHeaders, so the writer and the reader of the line must agree on its format.
 */
#include "engine/net/redirect_util.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/http_status_code.h"

namespace net {
namespace {

ResourceRequest Post(const char* url) {
  ResourceRequest request;
  request.method = "POST";
  request.url = Url(url);
  request.referrer = Url("app://h/page");
  // Content-Type describes the body and has to go when the body goes; x-kept has no tie to it and
  // shows that the other headers survive.
  request.headers.SetHeader("Content-Type", "text/plain");
  request.headers.SetHeader("x-kept", "1");
  request.request_body = base::MakeRefCounted<ResourceRequestBody>();
  request.request_body->AppendBytes({'a', 'b', 'c'});
  return request;
}

TEST(RedirectUtilTest, TheMethodAndTheBodyFollowTheStatus) {
  const struct {
    const char* method;
    int status;
    const char* new_method;
  } cases[] = {
      {"POST", 301, "GET"},  {"POST", 302, "GET"}, {"POST", 303, "GET"},  {"POST", 307, "POST"},
      {"POST", 308, "POST"}, {"PUT", 302, "PUT"},  {"HEAD", 303, "HEAD"}, {"PUT", 303, "GET"},
  };
  for (const auto& c : cases) {
    // Built anew for each row because the update changes it in place. It has a body even for HEAD,
    // so a dropped body is always visible.
    ResourceRequest request = Post("app://h/form");
    request.method = c.method;
    const RedirectInfo info = ComputeRedirectInfo(request, c.status, Url("app://h/next"));
    EXPECT_EQ(info.new_method, c.new_method) << c.method << " " << c.status;
    // The result tells whether the body was dropped, which goes with a changed method: PUT with
    // 303 turns into GET and loses body and Content-Type, while PUT with 302 stays PUT and keeps
    // both.
    const bool dropped = UpdateRequestForRedirect(info, {}, HttpRequestHeaders(), &request);
    EXPECT_EQ(dropped, std::string(c.method) != c.new_method) << c.method << " " << c.status;
    EXPECT_EQ(request.request_body == nullptr, dropped);
    EXPECT_EQ(request.headers.HasHeader("Content-Type"), !dropped);
    EXPECT_TRUE(request.headers.HasHeader("x-kept"));
    EXPECT_EQ(request.url.spec(), "app://h/next");
    EXPECT_EQ(request.referrer.spec(), "app://h/page");
  }
}

TEST(RedirectUtilTest, TheFragmentGoesAlongWhenTheLocationHasNone) {
  const ResourceRequest request = Post("app://h/form#part");
  EXPECT_EQ(ComputeRedirectInfo(request, 302, Url("app://h/next")).new_url.spec(), "app://h/next#part");
  EXPECT_EQ(ComputeRedirectInfo(request, 302, Url("app://h/next#own")).new_url.spec(), "app://h/next#own");
}

TEST(RedirectUtilTest, TheFollowersHeaderChangesApply) {
  ResourceRequest request = Post("app://h/form");
  const RedirectInfo info = ComputeRedirectInfo(request, 307, Url("app://h/next"));
  HttpRequestHeaders modified;
  modified.SetHeader("x-new", "2");
  // Status 307 keeps method and body, so the header differences seen below come from these two
  // arguments alone.
  UpdateRequestForRedirect(info, {"x-kept"}, modified, &request);
  EXPECT_FALSE(request.headers.HasHeader("x-kept"));
  EXPECT_EQ(request.headers.GetHeader("x-new"), "2");
}

TEST(HttpStatusCodeTest, StatusLinesCarryTheStandardPhrase) {
  const struct {
    int code;
    const char* line;
  } cases[] = {
      {200, "HTTP/1.1 200 OK"},
      {302, "HTTP/1.1 302 Found"},
      {404, "HTTP/1.1 404 Not Found"},
      {413, "HTTP/1.1 413 Content Too Large"},
      {422, "HTTP/1.1 422 Unprocessable Content"},
      {503, "HTTP/1.1 503 Service Unavailable"},
      {299, "HTTP/1.1 299 "},
  };
  for (const auto& c : cases) {
    // A code without a known phrase, such as 299, still gets the space after the number, and the
    // line parses back to the same code.
    EXPECT_EQ(MakeHttpStatusLine(c.code), c.line);
    EXPECT_EQ(base::MakeRefCounted<HttpResponseHeaders>(MakeHttpStatusLine(c.code))->response_code(), c.code);
  }
}

TEST(HttpStatusCodeTest, ARedirectNeedsARedirectStatusAndALocation) {
  const struct {
    int code;
    bool location;
    bool redirect;
  } cases[] = {{301, true, true},   {302, true, true},  {303, true, true},  {307, true, true}, {308, true, true},
               {302, false, false}, {300, true, false}, {304, true, false}, {200, true, false}};
  for (const auto& c : cases) {
    auto headers = base::MakeRefCounted<HttpResponseHeaders>(MakeHttpStatusLine(c.code));
    if (c.location) headers->AddHeader("location", "/x");
    std::string location;
    EXPECT_EQ(headers->IsRedirect(&location), c.redirect) << c.code;
    // The location is checked only for a redirect; what the string holds otherwise is left open.
    if (c.redirect) {
      EXPECT_EQ(location, "/x");
    }
  }
}

}  // namespace
}  // namespace net
