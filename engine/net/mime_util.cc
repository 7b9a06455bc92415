/*
 * Maps file extensions to MIME types and back through one sorted table, and guesses a type from
 * content alone. The file lookup strips the dot and hands over to the extension lookup, which
 * ignores ASCII case. Sniffing shares nothing with that table: it tries binary signatures, then
 * markup openings, then looks for control bytes, and the first match wins.
 */
#include "engine/net/mime_util.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/base/strings/string_util.h"

namespace net {
namespace {

struct ExtensionType {
  std::string_view extension;
  std::string_view mime_type;
};

// Sorted by extension.
constexpr std::array<ExtensionType, 39> kExtensionTypes = {{
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"flac", "audio/flac"},
    {"gif", "image/gif"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"m4a", "audio/mp4"},
    {"md", "text/markdown"},
    {"mjs", "text/javascript"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"ogv", "video/ogg"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"shtml", "text/html"},
    {"svg", "image/svg+xml"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"webm", "video/webm"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"xhtml", "application/xhtml+xml"},
    {"xml", "text/xml"},
    {"zip", "application/zip"},
}};

// The binary search in GetMimeTypeFromExtension needs this order, so an entry added out of place
// stops the build instead of making lookups miss.
static_assert(std::is_sorted(kExtensionTypes.begin(), kExtensionTypes.end(),
                             [](const ExtensionType& a, const ExtensionType& b) { return a.extension < b.extension; }));

struct Signature {
  std::string_view bytes;
  std::string_view mime_type;
};

// Matched as prefixes of the content. The explicit length matters for "\0asm": built from the bare
// literal, the view would end at the NUL, be empty and match every body.
constexpr std::array<Signature, 9> kSignatures = {{
    {std::string_view("\x89PNG\r\n\x1A\n", 8), "image/png"},
    {"GIF87a", "image/gif"},
    {"GIF89a", "image/gif"},
    {"\xFF\xD8\xFF", "image/jpeg"},
    {"%PDF-", "application/pdf"},
    {std::string_view("\0asm", 4), "application/wasm"},
    {std::string_view("\x1A\x45\xDF\xA3", 4), "video/webm"},
    {"OggS", "application/ogg"},
    {"PK\x03\x04", "application/zip"},
}};

// Openings that make a body HTML when followed by a space or ">" (compared without case).
constexpr std::array<std::string_view, 16> kHtmlOpenings = {
    "<!doctype html", "<html", "<head",  "<script", "<iframe", "<h1",   "<div", "<font",
    "<table",         "<a",    "<style", "<title",  "<b",      "<body", "<br",  "<p"};

// Control bytes that text does not normally hold. Tab, line feed, form feed, carriage return and
// escape (0x1B) are let through, as is everything from 0x20 up, so UTF-8 text is not taken for
// binary.
bool IsBinaryByte(unsigned char c) {
  return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
}

}  // namespace

// Expects the extension without its dot; on false, mime_type is left untouched.
bool GetMimeTypeFromExtension(std::string_view extension, std::string* mime_type) {
  const std::string lower = base::ToLowerASCII(extension);
  const auto found =
      std::lower_bound(kExtensionTypes.begin(), kExtensionTypes.end(), lower,
                       [](const ExtensionType& entry, const std::string& key) { return entry.extension < key; });
  // lower_bound gives the first entry not below the key, which may be a neighbour: "jpe" lands on
  // "jpeg" and must be refused here.
  if (found == kExtensionTypes.end() || found->extension != lower) return false;
  *mime_type = std::string(found->mime_type);
  return true;
}

// Scans in table order, so the alphabetically first extension wins where several share a type:
// "htm" for text/html, "jpeg" for image/jpeg. The whole string is compared, so a type with
// parameters finds nothing.
bool GetPreferredExtensionForMimeType(std::string_view mime_type, std::string* extension) {
  const std::string lower = base::ToLowerASCII(mime_type);
  for (const ExtensionType& entry : kExtensionTypes) {
    if (entry.mime_type != lower) continue;
    *extension = std::string(entry.extension);
    return true;
  }
  return false;
}

bool GetMimeTypeFromFile(const base::FilePath& path, std::string* mime_type) {
  const std::string extension = path.FinalExtension();
  if (extension.size() < 2) return false;  // none, or a lone dot
  return GetMimeTypeFromExtension(std::string_view(extension).substr(1), mime_type);
}

std::string SniffMimeType(std::string_view content) {
  for (const Signature& signature : kSignatures) {
    if (content.starts_with(signature.bytes)) return std::string(signature.mime_type);
  }
  // Bytes 4 to 7 hold a length that varies by file, so a plain prefix in kSignatures cannot
  // express this. The size check also keeps substr(8, 4) within range.
  if (content.size() >= 12 && content.starts_with("RIFF") && content.substr(8, 4) == "WEBP") return "image/webp";

  std::string_view text = content;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  text = base::TrimWhitespaceASCII(text, base::TRIM_LEADING);
  for (const std::string_view opening : kHtmlOpenings) {
    // The strict size comparison guarantees a byte after the opening to read. Checking that byte
    // keeps the short opening for "b" from claiming a "base" element; content that ends right at
    // an opening is not HTML.
    if (text.size() > opening.size() && base::StartsWith(text, opening, base::CompareCase::INSENSITIVE_ASCII)) {
      const char next = text[opening.size()];
      if (next == ' ' || next == '>' || next == '\t' || next == '\n' || next == '\r') return "text/html";
    }
  }
  if (base::StartsWith(text, "<!--")) return "text/html";
  if (base::StartsWith(text, "<?xml")) return "text/xml";

  // Runs after the markup checks, so a page with a stray NUL is still HTML. It scans all of the
  // content, not the trimmed text; empty content has no such byte and ends as text/plain.
  if (std::any_of(content.begin(), content.end(), [](char c) { return IsBinaryByte(static_cast<unsigned char>(c)); })) {
    return "application/octet-stream";
  }
  return "text/plain";
}

}  // namespace net
