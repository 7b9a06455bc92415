/*
 * Turns a cookie's exclusion status into text for logs and scripts. The set bits are walked in
 * ascending number, and each one is looked up in a name table by that same number.
 */
#include "engine/net/cookies/cookie_inclusion_status.h"

#include <array>

namespace net {

namespace {

// Indexed by the reason's number, so the order must follow the enum: kSecureOnly is 2 and finds
// the third entry. A new reason without a name here leaves a null pointer at the end, which
// GetDebugString cannot append.
constexpr std::array<const char*, CookieInclusionStatus::kNumExclusionReasons> kReasonNames = {
    "EXCLUDE_UNKNOWN_ERROR",
    "EXCLUDE_HTTP_ONLY",
    "EXCLUDE_SECURE_ONLY",
    "EXCLUDE_DOMAIN_MISMATCH",
    "EXCLUDE_NOT_ON_PATH",
    "EXCLUDE_SAMESITE_STRICT",
    "EXCLUDE_SAMESITE_LAX",
    "EXCLUDE_SAMESITE_UNSPECIFIED_TREATED_AS_LAX",
    "EXCLUDE_SAMESITE_NONE_INSECURE",
    "EXCLUDE_USER_PREFERENCES",
    "EXCLUDE_FAILURE_TO_STORE",
    "EXCLUDE_NONCOOKIEABLE_SCHEME",
    "EXCLUDE_OVERWRITE_SECURE",
    "EXCLUDE_OVERWRITE_HTTP_ONLY",
    "EXCLUDE_INVALID_URL",
    "EXCLUDE_INVALID_DOMAIN",
    "EXCLUDE_PUBLIC_SUFFIX_DOMAIN",
    "EXCLUDE_INVALID_PREFIX",
    "EXCLUDE_NO_NAME_OR_VALUE",
    "EXCLUDE_DISALLOWED_CHARACTER",
    "EXCLUDE_NAME_VALUE_TOO_LONG",
    "EXCLUDE_ATTRIBUTE_VALUE_TOO_LONG",
    "EXCLUDE_NON_ASCII_DOMAIN",
    "EXCLUDE_INVALID_PATH",
    "EXCLUDE_EXPIRED",
    "EXCLUDE_INVALID_SAMESITE",
    "EXCLUDE_TOO_MANY_COOKIES",
};

}  // namespace

std::string CookieInclusionStatus::GetDebugString() const {
  if (IsInclude()) return "INCLUDE";
  std::string text;
  for (int32_t reason = 0; reason < kNumExclusionReasons; ++reason) {
    // Bits 2 and 1 give "EXCLUDE_HTTP_ONLY, EXCLUDE_SECURE_ONLY", whichever was added first.
    if (!HasExclusionReason(static_cast<ExclusionReason>(reason))) continue;
    if (!text.empty()) text += ", ";
    text += kReasonNames[static_cast<size_t>(reason)];
  }
  return text;
}

}  // namespace net
