/*
 * Picks a name for a download by trying sources in turn and cleaning each one before testing it
 * for emptiness, so a source that cleans down to nothing, such as "..", gives way to the next.
 * Header values pass through ParseParameters, then through percent and charset decoding to UTF-8,
 * and only then to SanitizeFileName. Decoding has to come before cleaning, or an escaped separator
 * such as "%2F" would turn into a real one after the check. The functions share no state.
 */
#include "engine/net/generate_file_name.h"

#include <optional>
#include <vector>

#include "engine/base/strings/string_util.h"
#include "engine/net/mime_util.h"

namespace net {
namespace {

constexpr size_t kMaxFileNameBytes = 255;
constexpr char kFallbackName[] = "download";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An escape that is cut short or not hex stays as it is: "100%.txt" comes back unchanged, since
// '.' has no hex value.
std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// ISO-8859-1 byte values equal their code points, so from 0x80 up each needs two bytes: 0xE9 gives
// 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The parameters of a header value after its first ';': (lower-case name, raw value with quotes resolved).
std::vector<std::pair<std::string, std::string>> ParseParameters(std::string_view value) {
  std::vector<std::pair<std::string, std::string>> parameters;
  size_t i = value.find(';');
  while (i != std::string_view::npos && i < value.size()) {
    ++i;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    // A part with no '=' before the next ';' is skipped; i then rests on that ';' or on npos,
    // which ends the loop.
    const size_t equals = value.find_first_of("=;", i);
    if (equals == std::string_view::npos || value[equals] == ';') {
      i = equals;
      continue;
    }
    std::string name = base::ToLowerASCII(base::TrimWhitespaceASCII(value.substr(i, equals - i), base::TRIM_ALL));
    size_t j = equals + 1;
    while (j < value.size() && (value[j] == ' ' || value[j] == '\t')) ++j;
    std::string parameter;
    if (j < value.size() && value[j] == '"') {
      // Inside quotes a ';' is ordinary text, and a backslash makes the next character literal, so
      // an escaped quote doesn't end the value.
      for (++j; j < value.size() && value[j] != '"'; ++j) {
        if (value[j] == '\\' && j + 1 < value.size()) ++j;
        parameter.push_back(value[j]);
      }
      i = value.find(';', j);
    } else {
      const size_t end = value.find(';', j);
      parameter = std::string(
          base::TrimWhitespaceASCII(value.substr(j, end == std::string_view::npos ? end : end - j), base::TRIM_ALL));
      i = end;
    }
    parameters.emplace_back(std::move(name), std::move(parameter));
  }
  return parameters;
}

// charset'language'percent-encoded, as RFC 5987 has it; nullopt for another charset or a malformed value.
std::optional<std::string> DecodeExtendedValue(std::string_view value) {
  const size_t first = value.find('\'');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = value.find('\'', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string charset = base::ToLowerASCII(value.substr(0, first));
  const std::string bytes = PercentDecode(value.substr(second + 1));
  if (charset == "utf-8") {
    if (!base::IsStringUTF8(bytes)) return std::nullopt;
    return bytes;
  }
  if (charset == "iso-8859-1") return Latin1ToUtf8(bytes);
  return std::nullopt;
}

bool IsTrimmed(char c) { return c == '.' || c == ' '; }

}  // namespace

std::string FileNameFromContentDisposition(std::string_view content_disposition) {
  std::string plain;
  for (const auto& [name, value] : ParseParameters(content_disposition)) {
    // Returns at once when it decodes, so filename* wins even when it comes after filename; an
    // undecodable one leaves the plain name in play.
    if (name == "filename*") {
      if (std::optional<std::string> decoded = DecodeExtendedValue(value); decoded && !decoded->empty()) {
        return *decoded;
      }
    } else if (name == "filename" && plain.empty()) {
      // Servers put UTF-8 and percent-encoded UTF-8 here as well; anything else is read as ISO-8859-1.
      std::string decoded = PercentDecode(value);
      // The fallback converts the raw value, so "%E9.pdf", whose decoded form isn't valid UTF-8,
      // keeps its escape.
      plain = base::IsStringUTF8(decoded) ? std::move(decoded) : Latin1ToUtf8(value);
    }
  }
  return plain;
}

std::string SanitizeFileName(std::string_view name) {
  const size_t separator = name.find_last_of("/\\");
  if (separator != std::string_view::npos) name = name.substr(separator + 1);
  std::string out(name);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  size_t begin = 0;
  while (begin < out.size() && IsTrimmed(out[begin])) ++begin;
  size_t end = out.size();
  while (end > begin && IsTrimmed(out[end - 1])) --end;
  out = out.substr(begin, end - begin);
  if (out.size() > kMaxFileNameBytes) {
    const size_t dot = out.rfind('.');
    // An extension counts only up to 31 bytes with its dot. A 300-byte name ending in ".pdf" is
    // cut to 251 bytes of stem plus 4, which makes 255.
    std::string extension = dot != std::string::npos && out.size() - dot < 32 ? out.substr(dot) : std::string();
    std::string stem = out.substr(0, kMaxFileNameBytes - extension.size());
    // Never cut a UTF-8 sequence in two.
    while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80) stem.pop_back();
    // The loop above removed the continuation bytes; their lead byte has to go too, or the stem
    // would end in a broken character.
    if (!stem.empty() && static_cast<unsigned char>(stem.back()) >= 0xC0) stem.pop_back();
    out = stem + extension;
  }
  return out;
}

base::FilePath GenerateFileName(const Url& url, std::string_view content_disposition, std::string_view,
                                std::string_view suggested_name, std::string_view mime_type,
                                std::string_view default_name) {
  std::string name = SanitizeFileName(FileNameFromContentDisposition(content_disposition));
  if (name.empty()) name = SanitizeFileName(suggested_name);
  if (name.empty() && url.is_valid()) {
    const std::string& path = url.path();
    const size_t slash = path.rfind('/');
    // Split first, decoded after: "a%2Fb.txt" is one segment that becomes "a/b.txt", which
    // SanitizeFileName cuts to "b.txt".
    const std::string segment = PercentDecode(slash == std::string::npos ? path : path.substr(slash + 1));
    if (base::IsStringUTF8(segment)) name = SanitizeFileName(segment);
  }
  if (name.empty()) name = SanitizeFileName(default_name);
  if (name.empty()) name = kFallbackName;
  std::string extension;
  // Parameters are cut off before the lookup, so "text/html; charset=utf-8" is looked up as
  // "text/html".
  if (name.find('.') == std::string::npos &&
      GetPreferredExtensionForMimeType(mime_type.substr(0, mime_type.find(';')), &extension)) {
    // Cleaned again because the suffix can pass the limit: 254 bytes plus ".pdf" is 258, cut back
    // to 255.
    name = SanitizeFileName(name + "." + extension);
  }
  return base::FilePath(name);
}

}  // namespace net
