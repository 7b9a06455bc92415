/*
 * Round-trips arguments through the quoting and splitting helpers, then splits hand-written lines
 * to pin down where a program name ends.
 */
#include "src/browser/app/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace browser {
namespace {

TEST(WindowsCommandLineTest, QuotedArgumentsSplitBackUnchanged) {
  const std::vector<std::u16string> arguments = {
      u"plain", u"", u"two words", u"a\"b", u"ends\\", u"\\\\server\\share", u"back\\\"quote", u"\"", u"tab\there"};
  // The blank in "Program Files" makes the conditional quoting add quotes; without them the split
  // would end the program at C:\Program.
  std::u16string line = QuoteWindowsArgumentIfNeeded(u"C:\\Program Files\\app.exe");
  for (const std::u16string& argument : arguments) line += u" " + QuoteWindowsArgument(argument);
  std::vector<std::u16string> expected = {u"C:\\Program Files\\app.exe"};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(SplitWindowsCommandLine(line), expected);
  // Quoted only when needed.
  EXPECT_EQ(QuoteWindowsArgumentIfNeeded(u"--hidden"), u"--hidden");
  EXPECT_EQ(QuoteWindowsArgumentIfNeeded(u"a b"), u"\"a b\"");
}

TEST(WindowsCommandLineTest, AnUnquotedProgramEndsAtTheFirstBlank) {
  const struct {
    std::u16string line;
    // Blanks in a row count as one separator, and blanks at either end yield no parts: "  prog   a
    // " gives just prog and a.
    std::vector<std::u16string> parts;
  } cases[] = {
      {u"/opt/My App/app --hidden", {u"/opt/My", u"App/app", u"--hidden"}},
      {u"\"/opt/My App/app\" --hidden", {u"/opt/My App/app", u"--hidden"}},
      {u"  prog   a  ", {u"prog", u"a"}},
      {u"", {}},
  };
  for (const auto& entry : cases) EXPECT_EQ(SplitWindowsCommandLine(entry.line), entry.parts);
}

}  // namespace
}  // namespace browser
