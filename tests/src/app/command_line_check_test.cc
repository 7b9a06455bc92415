/*
 * Runs CheckCommandLineArguments over a table of argument lists and compares each verdict with the
 * expected one. The rows pin down which arguments count as URL-like, what may follow such an
 * argument, and how a double dash ends the check.
 */
#include "src/app/command_line_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

// The first field only labels a failure; the argument list includes the program path as its first
// element, as argv does.
struct ArgumentCase {
  const char* what;
  std::vector<std::u16string> arguments;
  bool accepted;
};

TEST(CheckCommandLineArgumentsTest, AnythingBehindAUrlLikeArgumentIsRefusedUnlessSeparatedByDoubleDash) {
  // The rows imply this rule: URL-like means an ASCII letter first and at least two characters
  // before the colon, none of them a space or tab. So "ab:" and "a1:x" count, while "C:\Users\x"
  // and "1ab:x" do not. The program path is examined as well.
  const ArgumentCase cases[] = {
      {"no arguments at all", {}, true},
      {"program only", {u"/usr/bin/kestrane"}, true},
      {"URL-like argument last", {u"kestrane", u"--flag", u"myapp:open/x"}, true},
      {"argument behind a URL-like one", {u"kestrane", u"myapp:open/x", u"--evil"}, false},
      {"plain argument behind a URL-like one", {u"kestrane", u"myapp://x", u"file.txt"}, false},
      {"double dash between them", {u"kestrane", u"myapp:open/x", u"--", u"--anything"}, true},
      {"double dash before the URL-like one", {u"kestrane", u"--", u"myapp:x", u"y", u"z:w", u"v"}, true},
      {"drive letter: one character before the colon", {u"kestrane", u"C:\\Users\\x", u"next"}, true},
      {"two letters and a colon, nothing else", {u"kestrane", u"ab:", u"next"}, false},
      {"digit first", {u"kestrane", u"1ab:x", u"next"}, true},
      {"space before the colon", {u"kestrane", u"my app:x", u"next"}, true},
      {"tab before the colon", {u"kestrane", u"my\tapp:x", u"next"}, true},
      {"space only after the colon", {u"kestrane", u"myapp: x", u"next"}, false},
      {"no colon", {u"kestrane", u"myapp", u"next"}, true},
      {"colon first", {u"kestrane", u":ab", u"next"}, true},
      {"empty argument", {u"kestrane", u"", u"next"}, true},
      {"non-ASCII letter first is not a letter of the classic locale",
       {u"kestrane", u"\u00e9t\u00e9:x", u"next"},
       true},
      {"URL-like program path", {u"ab:kestrane", u"next"}, false},
      {"two URL-like arguments in a row", {u"kestrane", u"a1:x", u"b2:y"}, false},
      {"\"---\" does not end the walk", {u"kestrane", u"app:x", u"---", u"y"}, false},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
  for (const ArgumentCase& c : cases) {
    EXPECT_EQ(CheckCommandLineArguments(c.arguments), c.accepted) << c.what;
  }
}

}  // namespace
}  // namespace app
