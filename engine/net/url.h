#pragma once

// A parsed absolute URL: scheme ":" ["//" authority] path ["?" query] ["#" fragment].
//
//   net::Url url("HTTP://Example.COM:8080/a/./b/../c?x#top");
//   url.spec() == "http://example.com:8080/a/c?x#top";  url.host() == "example.com";  url.port() == "8080"
//
// Canonical form: scheme and host in lower case, leading and trailing spaces and control characters dropped,
// "." and ".." path segments resolved for URLs with an authority, whose empty path becomes "/". Percent escapes
// are kept as written. An invalid URL has an empty spec.

#include <string>
#include <string_view>

namespace net {

class Url {
 public:
  Url() = default;
  explicit Url(std::string_view text);

  bool is_valid() const { return valid_; }
  // A reference as a document's link or src attribute gives it, made absolute against this URL (an invalid
  // URL when this one has no authority and the reference is not absolute itself).
  Url Resolve(std::string_view reference) const;
  const std::string& spec() const { return spec_; }

  const std::string& scheme() const { return scheme_; }
  bool SchemeIs(std::string_view lower_case_scheme) const { return scheme_ == lower_case_scheme; }
  bool SchemeIsFile() const { return SchemeIs("file"); }

  // Whether "//" followed the scheme.
  bool has_authority() const { return has_authority_; }
  // What stood before "@" in the authority, as written.
  const std::string& userinfo() const { return userinfo_; }
  const std::string& host() const { return host_; }
  // Digits only, empty when none was given.
  const std::string& port() const { return port_; }
  const std::string& path() const { return path_; }
  bool has_query() const { return has_query_; }
  const std::string& query() const { return query_; }
  bool has_ref() const { return has_ref_; }
  const std::string& ref() const { return ref_; }

  friend bool operator==(const Url& a, const Url& b) { return a.spec_ == b.spec_; }

 private:
  void Rebuild();

  bool valid_ = false;
  std::string spec_;
  std::string scheme_;
  bool has_authority_ = false;
  std::string userinfo_;
  std::string host_;
  std::string port_;
  std::string path_;
  bool has_query_ = false;
  std::string query_;
  bool has_ref_ = false;
  std::string ref_;
};

}  // namespace net
