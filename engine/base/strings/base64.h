#pragma once

// Base64 with the standard alphabet (RFC 4648 section 4) and '=' padding.

#include <string>
#include <string_view>

namespace base {

std::string Base64Encode(std::string_view bytes);

// Strict: the input must be padded to a multiple of four characters and contain nothing outside the
// alphabet (no white space, no URL-safe letters); the unused bits of the last group must be zero.
// On false `*output` is cleared.
bool Base64Decode(std::string_view input, std::string* output);

}  // namespace base
