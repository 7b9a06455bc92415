// The archive a page is saved as: its parts in frame order, each quoted-printable with its URL.

#include "engine/content/browser/save_page_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace content {
namespace {

// The body of the archive's only part.
std::string EncodedBody(const std::string& html) {
  // With a single part and the fixed boundary "B", the text between the part's last header and the
  // closing boundary is exactly the encoded body.
  const std::string archive = BuildMhtmlArchive({{"file:///a.html", html}}, u"T", "B");
  const std::string start = "Content-Location: file:///a.html\r\n\r\n";
  const size_t begin = archive.find(start) + start.size();
  return archive.substr(begin, archive.find("\r\n\r\n--B--") - begin);
}

// Each row isolates one encoding rule. The accented letter is two bytes in UTF-8, hence two
// escapes. A lone line feed becomes CRLF, but an existing CRLF is not doubled. Blanks are escaped
// only at the end of a line or of the text. An encoded line holds at most 76 characters with its
// closing "=": 80 letters split into 75 and 5, and after 74 letters "=3D" would reach 77, so the
// escape moves whole to the next line.
TEST(SavePageJobTest, PartsAreQuotedPrintable) {
  struct Case {
    const char* name;
    std::string html;
    std::string encoded;
  } cases[] = {
      {"plain text", "<p>a b</p>", "<p>a b</p>"},
      {"the escape character", "a=b", "a=3Db"},
      {"bytes outside ASCII", "caf\xC3\xA9", "caf=C3=A9"},
      {"line ends", "a\nb\r\nc", "a\r\nb\r\nc"},
      {"a space ending a line", "a \nb\t", "a=20\r\nb=09"},
      {"a long line", std::string(80, 'x'), std::string(75, 'x') + "=\r\n" + std::string(5, 'x')},
      {"an escape at the line's limit", std::string(74, 'x') + "=", std::string(74, 'x') + "=\r\n=3D"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodedBody(c.html), c.encoded) << c.name;
}

TEST(SavePageJobTest, TheArchiveListsTheMainDocumentFirstAndEveryFrameByItsUrl) {
  const std::string archive =
      BuildMhtmlArchive({{"file:///main.html", "<p>main"}, {"file:///inner.html", "<p>inner"}}, u"Caf\u00e9", "B");
  EXPECT_EQ(archive.find("From: "), 0u);
  EXPECT_NE(archive.find("Snapshot-Content-Location: file:///main.html\r\n"), std::string::npos);
  // The one accented letter yields two question marks, matching its two UTF-8 bytes.
  EXPECT_NE(archive.find("Subject: Caf??\r\n"), std::string::npos);
  EXPECT_NE(archive.find("Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"B\""),
            std::string::npos);
  const size_t main = archive.find(
      "--B\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n"
      "Content-Location: file:///main.html\r\n");
  const size_t inner = archive.find("Content-Location: file:///inner.html\r\n");
  ASSERT_NE(main, std::string::npos);
  ASSERT_NE(inner, std::string::npos);
  EXPECT_LT(main, inner);
  // Seven is the length of the closing boundary line with its CRLF, so nothing may follow it.
  EXPECT_EQ(archive.substr(archive.size() - 7), "--B--\r\n");
}

}  // namespace
}  // namespace content
