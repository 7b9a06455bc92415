#pragma once

// The status line and headers of a response. Shared: the code that makes a loader may keep a reference and read
// what the loader set (such as the content type).
//
//   auto headers = base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK");
//   headers->SetHeader("Content-Type", "text/html");

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/memory/ref_counted.h"

namespace net {

class HttpResponseHeaders : public base::RefCountedThreadSafe<HttpResponseHeaders> {
 public:
  static constexpr std::string_view kContentType = "Content-Type";

  // "HTTP/1.1 200 OK"; a line without a status code gives code 200.
  explicit HttpResponseHeaders(std::string_view status_line = "HTTP/1.1 200 OK");

  const std::string& status_line() const { return status_line_; }
  int response_code() const { return response_code_; }

  // Replaces every header of the same name (compared without case) with one, at the end.
  void SetHeader(std::string_view name, std::string_view value);
  void AddHeader(std::string_view name, std::string_view value);
  void RemoveHeader(std::string_view name);
  bool HasHeader(std::string_view name) const;
  // The values of every header of that name, joined with ", ".
  std::optional<std::string> GetNormalizedHeader(std::string_view name) const;

  // A redirect: 301, 302, 303, 307 or 308 with a Location header; `location` (may be null) gets its value.
  bool IsRedirect(std::string* location) const;

  struct Header {
    std::string name;
    std::string value;
  };
  const std::vector<Header>& headers() const { return headers_; }

 private:
  friend class base::RefCountedThreadSafe<HttpResponseHeaders>;
  ~HttpResponseHeaders();

  std::string status_line_;
  int response_code_ = 200;
  std::vector<Header> headers_;
};

}  // namespace net
