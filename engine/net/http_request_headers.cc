/*
 * Keeps a request's headers in a flat list that is searched from the front on each call. SetHeader
 * overwrites the entry it finds, which is what keeps the list at one entry per name.
 */
#include "engine/net/http_request_headers.h"

#include <algorithm>

#include "engine/base/strings/string_util.h"

namespace net {

void HttpRequestHeaders::SetHeader(std::string_view name, std::string_view value) {
  for (Header& header : headers_) {
    if (base::EqualsCaseInsensitiveASCII(header.name, name)) {
      header.value = std::string(value);
      return;
    }
  }
  headers_.push_back({std::string(name), std::string(value)});
}

void HttpRequestHeaders::RemoveHeader(std::string_view name) {
  std::erase_if(headers_, [name](const Header& header) { return base::EqualsCaseInsensitiveASCII(header.name, name); });
}

bool HttpRequestHeaders::HasHeader(std::string_view name) const { return GetHeader(name).has_value(); }

std::optional<std::string> HttpRequestHeaders::GetHeader(std::string_view name) const {
  for (const Header& header : headers_) {
    if (base::EqualsCaseInsensitiveASCII(header.name, name)) return header.value;
  }
  // Means the header is absent; one with an empty value gives an empty string.
  return std::nullopt;
}

}  // namespace net
