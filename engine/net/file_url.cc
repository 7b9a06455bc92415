/*
 * Converts between "file" URLs and disk paths in both directions. Going out, a byte outside
 * IsPathChar becomes an escape; '%' is one of these, so decoding on the way back can't mistake a
 * literal percent sign for the start of an escape. Both directions work on raw bytes and share no
 * state, so non-ASCII names travel as escapes whatever their encoding.
 */
#include "engine/net/file_url.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/strings/string_number_conversions.h"

namespace net {
namespace {

// Bytes that stand for themselves in a file URL's path.
bool IsPathChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case '/':
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool FileUrlToFilePath(const Url& url, base::FilePath* path) {
  if (!url.is_valid() || !url.SchemeIsFile()) return false;
  if (!url.host().empty() && url.host() != "localhost") return false;
  const std::string& encoded = url.path();
  if (encoded.empty()) return false;
  std::string decoded;
  decoded.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    std::vector<uint8_t> byte;
    // Needs two characters after the '%'; a cut-off or non-hex escape such as "%4" or "%zz" stays
    // as literal text.
    if (c == '%' && i + 2 < encoded.size() &&
        base::HexStringToBytes(std::string_view(encoded).substr(i + 1, 2), &byte)) {
      decoded.push_back(static_cast<char>(byte[0]));
      i += 2;
    } else {
      decoded.push_back(c);
    }
  }
  if (decoded.find('\0') != std::string::npos) return false;
  *path = base::FilePath(decoded);
  return true;
}

Url FilePathToFileUrl(const base::FilePath& path) {
  if (!path.IsAbsolute()) return Url();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string spec = "file://";
  for (const char c : path.value()) {
    // Plain char may be signed; without the cast, a byte such as 0xC3 could give a negative index
    // into kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (IsPathChar(byte)) {
      spec.push_back(c);
    } else {
      spec.push_back('%');
      spec.push_back(kHex[byte >> 4]);
      spec.push_back(kHex[byte & 0xF]);
    }
  }
  return Url(spec);
}

}  // namespace net
