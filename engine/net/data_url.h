#pragma once

// "data" URLs (RFC 2397): data:[<media type>][;base64],<data>
//
//   std::string mime_type, charset, data;
//   net::DataUrl::Parse(net::Url("data:image/png;base64,iVBORw0KGgo="), &mime_type, &charset, &data);
//   // mime_type == "image/png", charset == "", data == the decoded bytes
//
// The media type comes back in lower case; an absent one is "text/plain" with the charset "US-ASCII". The data
// is percent-decoded, then, for base64, decoded with white space ignored and missing padding allowed.

#include <string>

#include "engine/net/url.h"

namespace net {

class DataUrl {
 public:
  DataUrl() = delete;

  // False, with the outputs untouched, for a URL that is not a valid data URL.
  static bool Parse(const Url& url, std::string* mime_type, std::string* charset, std::string* data);
};

}  // namespace net
