#pragma once

// Why the cookie store refused a cookie, or kept it from an access: a set of numbered exclusion reasons. A status
// with none is an inclusion.
//
//   net::CookieInclusionStatus status;
//   status.AddExclusionReason(net::CookieInclusionStatus::kSecureOnly);
//   status.IsInclude() == false;  status.GetDebugString() == "EXCLUDE_SECURE_ONLY"

#include <cstdint>
#include <string>

namespace net {

class CookieInclusionStatus {
 public:
  // The numbers are part of the interface: scripts read them through their texts, in this order.
  enum ExclusionReason : int32_t {
    kUnknownError = 0,
    kHttpOnly = 1,
    kSecureOnly = 2,
    kDomainMismatch = 3,
    kNotOnPath = 4,
    kSameSiteStrict = 5,
    kSameSiteLax = 6,
    kSameSiteUnspecifiedTreatedAsLax = 7,
    kSameSiteNoneInsecure = 8,
    kUserPreferences = 9,
    // A refusal that names no other reason.
    kFailureToStore = 10,
    kNonCookieableScheme = 11,
    kOverwriteSecure = 12,
    kOverwriteHttpOnly = 13,
    kInvalidUrl = 14,
    kInvalidDomain = 15,
    kPublicSuffixDomain = 16,
    kInvalidPrefix = 17,
    kNoNameOrValue = 18,
    kDisallowedCharacter = 19,
    kNameValueTooLong = 20,
    kAttributeValueTooLong = 21,
    kNonAsciiDomain = 22,
    kInvalidPath = 23,
    kExpired = 24,
    kInvalidSameSite = 25,
    kTooManyCookies = 26,
    kNumExclusionReasons = 27,
  };

  CookieInclusionStatus() = default;
  explicit CookieInclusionStatus(ExclusionReason reason) { AddExclusionReason(reason); }

  bool IsInclude() const { return reasons_ == 0; }
  bool HasExclusionReason(ExclusionReason reason) const { return (reasons_ & Bit(reason)) != 0; }
  void AddExclusionReason(ExclusionReason reason) { reasons_ |= Bit(reason); }
  void RemoveExclusionReason(ExclusionReason reason) { reasons_ &= ~Bit(reason); }
  // "INCLUDE", or the reasons' names joined by ", ".
  std::string GetDebugString() const;

  friend bool operator==(const CookieInclusionStatus&, const CookieInclusionStatus&) = default;

 private:
  static uint32_t Bit(ExclusionReason reason) { return uint32_t{1} << static_cast<uint32_t>(reason); }

  uint32_t reasons_ = 0;
};

}  // namespace net
