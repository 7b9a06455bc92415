#pragma once

// One byte range of an HTTP Range header, and its bounds in a resource of a known size.
//
//   net::HttpByteRange range;
//   net::ParseSingleRangeHeader("bytes=-500", &range);   // the last 500 bytes
//   range.ComputeBounds(4000);                            // first 3500, last 3999

#include <cstdint>
#include <string_view>

#include "engine/net/http_request_headers.h"

namespace net {

class HttpByteRange {
 public:
  static constexpr int64_t kUnset = -1;

  HttpByteRange() = default;
  // "bytes=first-last".
  static HttpByteRange Bounded(int64_t first, int64_t last);
  // "bytes=first-".
  static HttpByteRange RightUnbounded(int64_t first);
  // "bytes=-length": the last `length` bytes.
  static HttpByteRange Suffix(int64_t length);

  int64_t first_byte_position() const { return first_; }
  int64_t last_byte_position() const { return last_; }
  int64_t suffix_length() const { return suffix_; }
  bool IsSuffixByteRange() const { return suffix_ != kUnset; }

  // Turns the range into absolute first and last positions in a resource of `size` bytes, clipping the last
  // byte to the end. False when no byte of the resource lies in it (first byte at or past the end, a suffix of
  // length 0, or an empty resource): the range is then unchanged.
  bool ComputeBounds(int64_t size);

  friend bool operator==(const HttpByteRange&, const HttpByteRange&) = default;

 private:
  int64_t first_ = kUnset;
  int64_t last_ = kUnset;
  int64_t suffix_ = kUnset;
};

// Parses the value of a Range header that asks for exactly one range of bytes ("bytes=0-99", "bytes=100-",
// "bytes=-100"; the unit without case, white space around the parts allowed). False for another unit, a header
// that names several ranges, a last byte before the first, or numbers that do not fit 63 bits.
bool ParseSingleRangeHeader(std::string_view value, HttpByteRange* range);

// The bytes a request asks for from a resource of `size` bytes: all of them without a Range header, else the one
// range it names. False when the header does not parse to one range or that range is not satisfiable.
bool GetRequestedByteRange(const HttpRequestHeaders& headers, int64_t size, int64_t* first, int64_t* length);

}  // namespace net
