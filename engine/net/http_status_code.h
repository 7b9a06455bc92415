#pragma once

// The standard reason phrases of HTTP status codes (RFC 9110, section 15, with 102, 103, 207, 208, 226, 422,
// 423, 424, 425, 428, 429, 431, 451, 506, 507, 508, 510 and 511 of their own RFCs).

#include <string>
#include <string_view>

namespace net {

// The phrase of `code` ("Not Found" for 404); "" for a code the table does not know.
std::string_view GetHttpReasonPhrase(int code);

// "HTTP/1.1 <code> <phrase>": the status line a response made here starts with.
std::string MakeHttpStatusLine(int code);

}  // namespace net
