/*
 * Splits a data: URL into its type, charset and decoded bytes. The header before the first comma
 * is read for the type, parameters and base64 mark; the payload after it is percent-decoded and
 * then, if marked, base64-decoded. The outputs are written only on success, so a false return
 * leaves them untouched.
 */
#include "engine/net/data_url.h"

#include <string_view>
#include <vector>

#include "engine/base/strings/base64.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_split.h"
#include "engine/base/strings/string_util.h"

namespace net {
namespace {

std::string PercentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    std::vector<uint8_t> byte;
    // The bound makes sure both digits exist. A malformed escape stays as text: "%41%zz" becomes
    // "A%zz", and a final "%4" is kept.
    if (text[i] == '%' && i + 2 < text.size() && base::HexStringToBytes(text.substr(i + 1, 2), &byte)) {
      decoded.push_back(static_cast<char>(byte[0]));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

bool IsTokenChar(char c) {
  // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 0x7F).
  if (c <= 0x20 || c >= 0x7F) return false;
  return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

}  // namespace

bool DataUrl::Parse(const Url& url, std::string* mime_type, std::string* charset, std::string* data) {
  if (!url.is_valid() || !url.SchemeIs("data")) return false;
  std::string_view rest(url.spec());
  rest.remove_prefix(5);  // "data:"
  // Cut before the comma is looked for, so a comma in the fragment does not count.
  rest = rest.substr(0, rest.find('#'));
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view header = rest.substr(0, comma);
  const std::string_view payload = rest.substr(comma + 1);

  std::vector<std::string> parts = base::SplitString(header, ";", base::TRIM_WHITESPACE, base::SPLIT_WANT_ALL);
  bool base64 = false;
  // Only the last part can be the mark; it is removed so that it is not taken for a type or
  // parameter.
  if (!parts.empty() && base::ToLowerASCII(parts.back()) == "base64") {
    base64 = true;
    parts.pop_back();
  }
  std::string type = parts.empty() ? std::string() : base::ToLowerASCII(parts.front());
  std::string found_charset;
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t equals = parts[i].find('=');
    if (equals == std::string_view::npos) continue;
    if (base::ToLowerASCII(parts[i].substr(0, equals)) == "charset") {
      found_charset = std::string(parts[i].substr(equals + 1));
    }
  }
  // "data:,x" gets US-ASCII, while "data:;charset=utf-8,x" keeps utf-8 with the default type.
  if (type.empty()) {
    type = "text/plain";
    if (found_charset.empty()) found_charset = "US-ASCII";
  } else {
    const size_t slash = type.find('/');
    if (slash == std::string::npos || !IsToken(std::string_view(type).substr(0, slash)) ||
        !IsToken(std::string_view(type).substr(slash + 1))) {
      return false;
    }
  }

  std::string decoded = PercentDecode(payload);
  if (base64) {
    // Whitespace goes before the length is measured, then padding is filled up: "Y Q" becomes
    // "YQ==", which decodes to "a".
    std::string compact;
    for (char c : decoded) {
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') compact.push_back(c);
    }
    while (compact.size() % 4 != 0) compact.push_back('=');
    std::string bytes;
    if (!base::Base64Decode(compact, &bytes)) return false;
    decoded = std::move(bytes);
  }
  *mime_type = std::move(type);
  *charset = std::move(found_charset);
  *data = std::move(decoded);
  return true;
}

}  // namespace net
