/*
 * Checks two ways of finding a MIME type: from a file's name and from its first bytes. The name
 * lookup may fail and says so through its return value. Sniffing has an answer for every row, with
 * text/plain or application/octet-stream where no signature or markup fits.
 */
#include "engine/net/mime_util.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace net {
namespace {

TEST(MimeUtilTest, TypeFromFileName) {
  const struct {
    std::string_view path;
    std::string_view mime_type;  // empty: none
  } cases[] = {
      {"/app/index.html", "text/html"},
      {"/app/INDEX.HTM", "text/html"},
      {"/app/main.js", "text/javascript"},
      {"/app/module.mjs", "text/javascript"},
      {"/app/style.css", "text/css"},
      {"/app/data.json", "application/json"},
      {"/app/icon.png", "image/png"},
      {"/app/photo.JPG", "image/jpeg"},
      {"/app/logo.svg", "image/svg+xml"},
      {"/app/font.woff2", "font/woff2"},
      {"/app/code.wasm", "application/wasm"},
      {"/app/archive.tar.gz", ""},  // only the final extension counts, and ".gz" is not known
      {"/app/README", ""},
      {"/app/.profile", ""},
      {"/app/trailing.", ""},
      {"/app.pelk/blob.bin", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The marker text shows that a failed lookup leaves the caller's string as it was, rather than
    // clearing it.
    std::string mime_type = "unchanged";
    EXPECT_EQ(GetMimeTypeFromFile(base::FilePath(c.path), &mime_type), !c.mime_type.empty());
    EXPECT_EQ(mime_type, c.mime_type.empty() ? "unchanged" : c.mime_type);
  }
}

TEST(MimeUtilTest, SniffedType) {
  const struct {
    // Contents with zero bytes need an explicit length, or the view would end at the first zero.
    // The WebP row counts 4 bytes of "RIFF", 4 of size and 8 of "WEBPVP8 ", so 16.
    std::string_view content;
    std::string_view mime_type;
  } cases[] = {
      {std::string_view("\x89PNG\r\n\x1A\n\0\0", 10), "image/png"},
      {"GIF89a...", "image/gif"},
      {"\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"%PDF-1.7", "application/pdf"},
      {std::string_view("RIFF\0\0\0\0WEBPVP8 ", 16), "image/webp"},
      {std::string_view("\0asm\1\0\0\0", 8), "application/wasm"},
      {"  \n<!DOCTYPE html><html>", "text/html"},
      {"<HTML>", "text/html"},
      {"\xEF\xBB\xBF<p>hello", "text/html"},
      {"<!-- comment -->", "text/html"},
      {"<pre>", "text/plain"},  // "<p" must end there
      {"<?xml version=\"1.0\"?>", "text/xml"},
      {"plain words\r\n\tand tabs", "text/plain"},
      {"", "text/plain"},
      {std::string_view("bin\0ary", 7), "application/octet-stream"},
      {"\x1B[0m escape", "text/plain"},  // ESC alone is not binary
  };
  // Text is told from binary by particular bytes: the row with a zero byte becomes
  // application/octet-stream, while tabs, line ends and ESC still leave text/plain.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.content));
    EXPECT_EQ(SniffMimeType(c.content), c.mime_type);
  }
}

}  // namespace
}  // namespace net
