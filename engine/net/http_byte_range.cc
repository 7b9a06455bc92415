/*
 * Reads a Range header into one HttpByteRange and resolves it against a resource's size. The
 * parser leaves a range in one of three forms, told apart by which fields are still kUnset:
 * bounded, open at the right, or a suffix. ComputeBounds then turns each form into plain first and
 * last positions, so it has to succeed before those positions are used, as GetRequestedByteRange
 * ensures.
 */
#include "engine/net/http_byte_range.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_util.h"

namespace net {
namespace {

std::string_view Trim(std::string_view text) { return base::TrimWhitespaceASCII(text, base::TRIM_ALL); }

// Digits only: no sign, no space inside.
bool ParsePosition(std::string_view text, int64_t* out) {
  if (text.empty()) return false;
  for (const char c : text) {
    // Rejects a minus sign before the conversion could accept it, so a parsed position is never
    // negative and cannot equal kUnset.
    if (!base::IsAsciiDigit(c)) return false;
  }
  return base::StringToInt64(text, out);
}

bool ParseRangeSpec(std::string_view spec, HttpByteRange* range) {
  // Splits at the first dash: "-500" has an empty first part and is a suffix, "500-" an empty last
  // part. "1-2-3" leaves "2-3" as the last part, which fails the digit check.
  const size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return false;
  const std::string_view first_text = Trim(spec.substr(0, dash));
  const std::string_view last_text = Trim(spec.substr(dash + 1));
  int64_t first = 0;
  int64_t last = 0;
  if (first_text.empty()) {
    // Also turns down a lone "-", where both parts are empty.
    if (!ParsePosition(last_text, &last)) return false;
    *range = HttpByteRange::Suffix(last);
    return true;
  }
  if (!ParsePosition(first_text, &first)) return false;
  if (last_text.empty()) {
    *range = HttpByteRange::RightUnbounded(first);
    return true;
  }
  if (!ParsePosition(last_text, &last) || last < first) return false;
  *range = HttpByteRange::Bounded(first, last);
  return true;
}

}  // namespace

HttpByteRange HttpByteRange::Bounded(int64_t first, int64_t last) {
  HttpByteRange range;
  range.first_ = first;
  range.last_ = last;
  return range;
}

HttpByteRange HttpByteRange::RightUnbounded(int64_t first) {
  HttpByteRange range;
  range.first_ = first;
  return range;
}

HttpByteRange HttpByteRange::Suffix(int64_t length) {
  HttpByteRange range;
  range.suffix_ = length;
  return range;
}

bool HttpByteRange::ComputeBounds(int64_t size) {
  if (size <= 0) return false;
  if (IsSuffixByteRange()) {
    if (suffix_ <= 0) return false;
    // The min keeps the start at 0 or above: a suffix of 5000 in 4000 bytes gives 4000 - 4000 = 0,
    // the whole resource.
    first_ = size - std::min(suffix_, size);
    last_ = size - 1;
    // The range is now an ordinary bounded one; a later call takes the branch below instead of
    // measuring the suffix again.
    suffix_ = kUnset;
    return true;
  }
  if (first_ < 0 || first_ >= size) return false;
  // Positions are inclusive, so the largest is size - 1: in 4000 bytes, "0-9999" ends at 3999.
  last_ = last_ == kUnset ? size - 1 : std::min(last_, size - 1);
  return true;
}

bool ParseSingleRangeHeader(std::string_view value, HttpByteRange* range) {
  value = Trim(value);
  const size_t equals = value.find('=');
  if (equals == std::string_view::npos) return false;
  if (!base::EqualsCaseInsensitiveASCII(Trim(value.substr(0, equals)), "bytes")) return false;
  std::vector<std::string_view> specs;
  std::string_view rest = value.substr(equals + 1);
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view spec = Trim(rest.substr(0, comma));
    // Empty list elements are allowed by the grammar and name nothing.
    if (!spec.empty()) specs.push_back(spec);
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  // Counts only non-empty elements: "bytes=0-1,," passes with one, "bytes=," fails with none.
  if (specs.size() != 1) return false;
  HttpByteRange parsed;
  if (!ParseRangeSpec(specs.front(), &parsed)) return false;
  *range = parsed;
  return true;
}

bool GetRequestedByteRange(const HttpRequestHeaders& headers, int64_t size, int64_t* first, int64_t* length) {
  const std::optional<std::string> value = headers.GetHeader(HttpRequestHeaders::kRange);
  // An empty resource succeeds here with length 0, whereas with any Range header ComputeBounds
  // refuses it.
  if (!value) {
    *first = 0;
    *length = size;
    return true;
  }
  HttpByteRange range;
  // On failure neither output is written. On success the length adds 1 because both ends are
  // included: 0 to 99 is 100 bytes.
  if (!ParseSingleRangeHeader(*value, &range) || !range.ComputeBounds(size)) return false;
  *first = range.first_byte_position();
  *length = range.last_byte_position() - range.first_byte_position() + 1;
  return true;
}

}  // namespace net
