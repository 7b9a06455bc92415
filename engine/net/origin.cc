/*
 * Reduces a URL to a comparable origin. Create starts from a fresh opaque origin and turns it into
 * a tuple only for file URLs and valid URLs with a host, so every early return is opaque.
 */
#include "engine/net/origin.h"

#include <atomic>
#include <string_view>

namespace net {
namespace {

std::string_view DefaultPortOf(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  return {};
}

uint64_t NextOpaqueIdentity() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Origin::Origin() : opaque_identity_(NextOpaqueIdentity()) {}

Origin Origin::Create(const Url& url) {
  Origin origin;
  if (!url.is_valid()) return origin;
  if (url.SchemeIsFile()) {
    origin.opaque_ = false;
    origin.scheme_ = "file";
    return origin;
  }
  if (!url.has_authority() || url.host().empty()) return origin;
  origin.opaque_ = false;
  origin.scheme_ = url.scheme();
  origin.host_ = url.host();
  if (url.port() != DefaultPortOf(url.scheme())) origin.port_ = url.port();
  return origin;
}

std::string Origin::Serialize() const {
  if (opaque_) return "null";
  std::string text = scheme_ + "://" + host_;
  if (!port_.empty()) text += ":" + port_;
  return text;
}

bool Origin::IsSameOriginWith(const Origin& other) const {
  // Two opaque origins match only by identity, and an opaque one never matches a tuple. Tuples
  // carry an identity too, but it is ignored.
  if (opaque_ || other.opaque_) return opaque_ && other.opaque_ && opaque_identity_ == other.opaque_identity_;
  return scheme_ == other.scheme_ && host_ == other.host_ && port_ == other.port_;
}

}  // namespace net
