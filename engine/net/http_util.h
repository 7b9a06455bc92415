#pragma once

// HTTP's field grammar (RFC 9110 section 5), for every header that scripts hand to the network stack:
//
//   field-name  = token                      token = 1*tchar
//   tchar       = "!" / "#" / "$" / "%" / "&" / "'" / "*" / "+" / "-" / "." / "^" / "_" / "`" / "|" / "~"
//                 / DIGIT / ALPHA
//   field-value = *field-content
//   field-content = field-vchar [ 1*( SP / HTAB / field-vchar ) field-vchar ]
//   field-vchar = VCHAR / obs-text            (0x21-0x7E, 0x80-0xFF)
//
// So a value may be empty, never starts or ends with white space, and holds no control character but tab.

#include <string>
#include <string_view>

namespace net {

class HttpUtil {
 public:
  HttpUtil() = delete;

  static bool IsTokenCharacter(char c);
  static bool IsValidHeaderName(std::string_view name);
  static bool IsValidHeaderValue(std::string_view value);

  // An Accept-Language value from a comma-separated list of languages, most wanted first: "fr,de,en" gives
  // "fr,de;q=0.9,en;q=0.8", each further language 0.1 lower and none below 0.1. Blanks around a language
  // and empty entries are dropped.
  static std::string GenerateAcceptLanguageHeader(std::string_view languages);
};

}  // namespace net
