/*
 * Parsing works by cutting pieces off: the constructor trims the text, takes the scheme, removes
 * the fragment and then the query, and splits what follows "//" into userinfo, host, port and
 * path. Only when the pieces pass does it set valid_ and let Rebuild join them into spec_, which
 * equality compares. Resolve glues a reference to a prefix of this URL and hands the result to the
 * constructor, so both routes end in the same canonical form.
 */
#include "engine/net/url.h"

#include <vector>

#include "engine/base/strings/string_util.h"

namespace net {
namespace {

bool IsSchemeChar(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || base::IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}

// Without the cast, a byte such as 0xC3 would be negative where char is signed and would count as
// a control character.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// An empty port stands for the scheme's default; anything else is a number a socket can use.
bool IsPort(std::string_view port) {
  unsigned value = 0;
  for (const char c : port) {
    if (!base::IsAsciiDigit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Testing after each digit keeps value at 655359 or less, so a long run of digits cannot
    // overflow it; "65536" fails on its last digit.
    if (value > 65535) return false;
  }
  return true;
}

// A bracketed host is an IPv6 literal and holds only its own characters; brackets anywhere else are refused.
bool IsHost(std::string_view host) {
  if (host.starts_with('[')) {
    if (host.size() < 3 || !host.ends_with(']')) return false;
    for (const char c : host.substr(1, host.size() - 2)) {
      const bool hex = base::IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!hex && c != ':' && c != '.') return false;
    }
    return true;
  }
  for (const char c : host) {
    if (IsTrimmed(c) || c == '\\' || c == '<' || c == '>' || c == '[' || c == ']') return false;
  }
  return true;
}

// RFC 3986 section 5.2.4, on a path that starts with "/".
std::string RemoveDotSegments(std::string_view path) {
  // The kept segments form a stack: for "/a/b/../c" it goes a, a b, a, a c, giving "/a/c". A ".."
  // with nothing left to pop is dropped.
  std::vector<std::string_view> segments;
  size_t start = 1;
  bool ends_in_directory = false;
  // The "<=" lets a trailing "/" yield one last empty segment, so "/a/" is joined back as "/a/".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    const bool last = end == path.size();
    if (segment == ".") {
      ends_in_directory = last;
    } else if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      ends_in_directory = last;
    } else {
      segments.push_back(segment);
      ends_in_directory = false;
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string_view segment : segments) {
    out += '/';
    out += segment;
  }
  // A final "." or ".." names a directory, so "/a/b/.." becomes "/a/".
  if (ends_in_directory || out.empty()) out += '/';
  return out;
}

}  // namespace

Url::Url(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);

  const size_t colon = text.find(':');
  // An early return leaves valid_ false and spec_ empty, but parts parsed before it keep their
  // values.
  if (colon == std::string_view::npos || colon == 0) return;
  for (size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(text[i], i == 0)) return;
  }
  scheme_ = base::ToLowerASCII(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);

  const size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    has_ref_ = true;
    ref_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  const size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    has_query_ = true;
    query_ = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }

  if (rest.starts_with("//")) {
    has_authority_ = true;
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
      userinfo_ = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    // A port follows the last colon, unless that colon sits inside a bracketed IPv6 address.
    const size_t port_colon = authority.rfind(':');
    const size_t bracket = authority.rfind(']');
    // In "[::1]:8080" the last colon is at 5 and the bracket at 4, so a port follows; in "[::1]"
    // the last colon is at 2.
    if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
      const std::string_view port = authority.substr(port_colon + 1);
      if (!IsPort(port)) return;
      port_ = std::string(port);
      authority = authority.substr(0, port_colon);
    }
    if (!IsHost(authority)) return;
    host_ = base::ToLowerASCII(authority);
    path_ = RemoveDotSegments(rest.empty() ? std::string_view("/") : rest);
  } else {
    path_ = std::string(rest);
  }
  valid_ = true;
  Rebuild();
}

void Url::Rebuild() {
  spec_ = scheme_ + ":";
  if (has_authority_) {
    spec_ += "//";
    if (!userinfo_.empty()) spec_ += userinfo_ + "@";
    spec_ += host_;
    if (!port_.empty()) spec_ += ":" + port_;
  }
  spec_ += path_;
  if (has_query_) spec_ += "?" + query_;
  if (has_ref_) spec_ += "#" + ref_;
}

Url Url::Resolve(std::string_view reference) const {
  const size_t colon = reference.find(':');
  const size_t first_delimiter = reference.find_first_of("/?#");
  // A colon ends a scheme only ahead of the first "/", "?" or "#", so "a/b:c" stays relative. An
  // absolute reference needs nothing from this URL, hence the test before valid_.
  if (colon != std::string_view::npos && colon > 0 &&
      (first_delimiter == std::string_view::npos || colon < first_delimiter)) {
    return Url(reference);
  }
  if (!valid_) return Url();
  const std::string base = spec_.substr(0, spec_.find('#'));
  if (reference.empty()) return Url(base);
  if (reference.front() == '#') return Url(base + std::string(reference));
  // Empty and fragment-only references were answered above, so they work on a base such as
  // "about:blank" too.
  if (!has_authority_) return Url();
  const std::string authority =
      scheme_ + "://" + (userinfo_.empty() ? "" : userinfo_ + "@") + host_ + (port_.empty() ? "" : ":" + port_);
  if (reference.substr(0, 2) == "//") return Url(scheme_ + ":" + std::string(reference));
  if (reference.front() == '/') return Url(authority + std::string(reference));
  if (reference.front() == '?') return Url(authority + path_ + std::string(reference));
  // With path_ "/a/b", the reference "../c" becomes "/a/../c", which the constructor reduces to
  // "/c". The base's query is not carried over.
  const std::string directory = path_.substr(0, path_.rfind('/') + 1);
  return Url(authority + directory + std::string(reference));
}

}  // namespace net
