/*
 * Checks how a download gets its file name and that the result stays a single, usable name.
 * GenerateFileName tries the Content-Disposition header, the suggested name, the last URL segment
 * and finally a default, and may add an extension from the MIME type. Cleaning and shortening are
 * checked through it and directly through SanitizeFileName.
 */
#include "engine/net/generate_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace net {
namespace {

// The inputs of one call and the name it should give; `what` is printed on failure to tell the
// rows apart.
struct NameCase {
  const char* what;
  const char* url;
  const char* disposition;
  const char* suggested;
  const char* mime_type;
  const char* expected;
};

TEST(GenerateFileNameTest, NamesComeFromTheFirstUsableSourceAndStayOneNameInTheFolder) {
  const std::string long_stem(300, 'a');
  const std::string long_name = long_stem + ".tar";
  // Cleaning happens before a source is judged usable: ".." is left with nothing, so the URL's
  // data.csv is taken. Of a path only the last part stays, with slash and backslash both
  // separating, and each control character becomes an underscore.
  const NameCase cases[] = {
      {"filename* over filename", "http://h/x",
       "attachment; filename=\"plain.txt\"; filename*=UTF-8''r%C3%A9sum%C3%A9.txt", "", "", "résumé.txt"},
      {"filename* in ISO-8859-1", "http://h/x", "attachment; filename*=iso-8859-1'en'caf%E9.txt", "", "", "café.txt"},
      {"filename* with a charset not read falls back to filename", "http://h/x",
       "attachment; filename*=koi8-r''%C1.txt; filename=\"b.txt\"", "", "", "b.txt"},
      {"quoted filename with an escape", "http://h/x", "attachment; filename=\"a\\\"b.txt\"", "", "", "a\"b.txt"},
      {"token filename", "http://h/x", "attachment; filename=report.pdf", "", "", "report.pdf"},
      {"suggested name when the header names none", "http://h/x", "inline", "given.bin", "", "given.bin"},
      {"the URL's last segment, percent-decoded", "http://h/files/r%C3%A9sum%C3%A9.bin", "", "", "", "résumé.bin"},
      {"a segment that is not UTF-8 is not used", "http://h/files/%FF%FE", "", "", "", "download"},
      {"nothing at all", "http://h/", "", "", "", "download"},
      {"the MIME type's extension when none", "http://h/", "", "", "image/png", "download.png"},
      {"a MIME type with parameters", "http://h/report", "", "", "text/plain; charset=utf-8", "report.txt"},
      {"an unknown MIME type adds nothing", "http://h/report", "", "", "application/x-nothing", "report"},
      {"a parent path from the server", "http://h/x", "attachment; filename=\"../../evil.sh\"", "", "", "evil.sh"},
      {"backslashes separate too", "http://h/x", "attachment; filename=\"..\\\\..\\\\evil.bat\"", "", "", "evil.bat"},
      {"leading and trailing dots and spaces", "http://h/x", "attachment; filename=\" ..hidden. \"", "", "", "hidden"},
      {"control characters and NUL", "http://h/x", "attachment; filename*=UTF-8''a%00b%0Ac.txt", "", "", "a_b_c.txt"},
      {"only dots falls through to the URL", "http://h/data.csv", "attachment; filename=\"..\"", "", "", "data.csv"},
  };
  for (const NameCase& c : cases) {
    // "download" is the default name, used when no other source gives one; it too can receive an
    // extension, as in download.png.
    EXPECT_EQ(GenerateFileName(Url(c.url), c.disposition, "", c.suggested, c.mime_type, "download").value(), c.expected)
        << c.what;
  }
  const std::string cut =
      GenerateFileName(Url("http://h/x"), "attachment; filename=\"" + long_name + "\"", "", "", "", "download").value();
  // The name of 304 bytes is cut in its stem and not at its end: 251 letters and the four bytes of
  // ".tar" make 255.
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_TRUE(cut.ends_with(".tar"));
}

TEST(GenerateFileNameTest, LongNamesAreNeverCutInsideACharacter) {
  std::string name;
  // This makes 400 bytes of two-byte characters. With ".txt" taking 4 of the 255 bytes, 251 are
  // left, an odd number, so a cut by bytes alone would split a character. Whole characters give at
  // most 125, or 254 bytes in total.
  for (int i = 0; i < 200; ++i) name += "é";  // two bytes each
  name += ".txt";
  const std::string cut = SanitizeFileName(name);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_TRUE(cut.ends_with("é.txt"));
}

}  // namespace
}  // namespace net
