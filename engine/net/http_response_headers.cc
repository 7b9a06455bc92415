/*
 * Takes the status code out of a status line and keeps the headers in the order they were added,
 * duplicates included. Lookups by name join the duplicates into one value, while IsRedirect and
 * callers that walk headers() see them one by one.
 */
#include "engine/net/http_response_headers.h"

#include <algorithm>
#include <iterator>

#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_util.h"

namespace net {

HttpResponseHeaders::HttpResponseHeaders(std::string_view status_line) : status_line_(status_line) {
  const size_t space = status_line.find(' ');
  if (space == std::string_view::npos) return;
  std::string_view code = status_line.substr(space + 1);
  // From "HTTP/1.1 404 Not Found" the first cut leaves "404 Not Found" and this one "404". Without
  // a phrase, find gives npos and the rest is kept whole.
  code = code.substr(0, code.find(' '));
  int value = 0;
  // Anything but three characters that parse as a number leaves the default of 200.
  if (code.size() == 3 && base::StringToInt(code, &value)) response_code_ = value;
}

HttpResponseHeaders::~HttpResponseHeaders() = default;

void HttpResponseHeaders::SetHeader(std::string_view name, std::string_view value) {
  RemoveHeader(name);
  AddHeader(name, value);
}

void HttpResponseHeaders::AddHeader(std::string_view name, std::string_view value) {
  headers_.push_back({std::string(name), std::string(value)});
}

void HttpResponseHeaders::RemoveHeader(std::string_view name) {
  std::erase_if(headers_, [name](const Header& header) { return base::EqualsCaseInsensitiveASCII(header.name, name); });
}

bool HttpResponseHeaders::HasHeader(std::string_view name) const { return GetNormalizedHeader(name).has_value(); }

std::optional<std::string> HttpResponseHeaders::GetNormalizedHeader(std::string_view name) const {
  std::optional<std::string> joined;
  for (const Header& header : headers_) {
    if (!base::EqualsCaseInsensitiveASCII(header.name, name)) continue;
    // A header with an empty value still sets joined, so HasHeader tells it from an absent one.
    if (joined) {
      *joined += ", " + header.value;
    } else {
      joined = header.value;
    }
  }
  return joined;
}

bool HttpResponseHeaders::IsRedirect(std::string* location) const {
  constexpr int kRedirectCodes[] = {301, 302, 303, 307, 308};
  if (std::find(std::begin(kRedirectCodes), std::end(kRedirectCodes), response_code_) == std::end(kRedirectCodes)) {
    return false;
  }
  // Takes the first Location by itself; a joined value of two would be no usable URL.
  const auto found = std::find_if(headers_.begin(), headers_.end(), [](const Header& header) {
    return base::EqualsCaseInsensitiveASCII(header.name, "Location");
  });
  if (found == headers_.end()) return false;
  if (location) *location = found->value;
  return true;
}

}  // namespace net
