#pragma once

// The headers of a request, in the order they were set; names compare without case.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class HttpRequestHeaders {
 public:
  static constexpr std::string_view kRange = "Range";

  // Replaces a header of the same name, keeping its place.
  void SetHeader(std::string_view name, std::string_view value);
  void RemoveHeader(std::string_view name);
  bool HasHeader(std::string_view name) const;
  std::optional<std::string> GetHeader(std::string_view name) const;

  bool IsEmpty() const { return headers_.empty(); }
  void Clear() { headers_.clear(); }

  struct Header {
    std::string name;
    std::string value;
    friend bool operator==(const Header&, const Header&) = default;
  };
  const std::vector<Header>& headers() const { return headers_; }

  friend bool operator==(const HttpRequestHeaders&, const HttpRequestHeaders&) = default;

 private:
  std::vector<Header> headers_;
};

}  // namespace net
