/*
 * Pins down how a CommandLine splits an argv into program, switches and plain arguments, and how
 * edits rewrite that argv. The tests build an object from a literal vector, often change it, and
 * then compare argv() with the switch getters and GetArgs(), which holds the stored strings and
 * the parsed view to each other. Several edited command lines are also parsed a second time from
 * their own argv(). The last tests use the process-wide object, which has to be initialised before
 * it is read.
 */
#include "engine/base/process/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Argv = CommandLine::StringVector;

// A command line must parse back to the same switches and arguments from its own argv(): that is what a
// child process started with it sees.
void ExpectReparsesToItself(const CommandLine& command_line) {
  // Built from argv() and not by copying the object, so switches and arguments are worked out
  // again from the strings alone.
  const CommandLine reparsed(command_line.argv());
  EXPECT_EQ(command_line.GetSwitches(), reparsed.GetSwitches());
  EXPECT_EQ(command_line.GetArgs(), reparsed.GetArgs());
}

TEST(CommandLineTest, DoubleDashEndsSwitchParsing) {
  // The first bare "--" stays in argv() but is neither a switch nor an argument, so GetArgs()
  // holds just "--c".
  const CommandLine command_line(Argv{"prog", "--a=b", "--", "--c"});
  EXPECT_EQ("b", command_line.GetSwitchValueASCII("a"));
  EXPECT_FALSE(command_line.HasSwitch("c"));
  EXPECT_THAT(command_line.GetArgs(), ElementsAre("--c"));
  EXPECT_THAT(command_line.argv(), ElementsAre("prog", "--a=b", "--", "--c"));
  EXPECT_EQ(FilePath("prog"), command_line.GetProgram());
}

TEST(CommandLineTest, SwitchSyntax) {
  // One dash works like two. A switch needs a name, so "-" and "--=x" fall through to the
  // arguments. The value is what follows the first '=', so "--eq=a=b" gives "a=b".
  const CommandLine command_line(Argv{"prog", "-single=1", "--flag", "--empty=", "--eq=a=b", "-", "--=x", "plain",
                                      "--late=yes", "--Case=upper", "--twice=1", "--twice=2"});
  EXPECT_EQ("1", command_line.GetSwitchValueASCII("single"));
  EXPECT_TRUE(command_line.HasSwitch("flag"));
  // A switch without a value reads the same as an absent one, so HasSwitch() is the way to tell
  // them apart.
  EXPECT_EQ("", command_line.GetSwitchValueASCII("flag"));
  EXPECT_TRUE(command_line.HasSwitch("empty"));
  EXPECT_EQ("a=b", command_line.GetSwitchValueASCII("eq"));
  EXPECT_EQ("yes", command_line.GetSwitchValueASCII("late"));  // switches may follow plain arguments
  EXPECT_TRUE(command_line.HasSwitch("Case"));
  EXPECT_FALSE(command_line.HasSwitch("case"));
  // When a switch is repeated, the last value counts.
  EXPECT_EQ("2", command_line.GetSwitchValueASCII("twice"));
  EXPECT_THAT(command_line.GetArgs(), ElementsAre("-", "--=x", "plain"));
  EXPECT_FALSE(command_line.HasSwitch("absent"));
  EXPECT_EQ("", command_line.GetSwitchValueNative("absent"));
  EXPECT_TRUE(command_line.GetSwitchValuePath("absent").empty());
}

TEST(CommandLineTest, AppendedSwitchesGoBeforeTheArguments) {
  // New switches go in front of "file.txt", the first plain argument, in the order of the calls.
  // Put at the end they would stand behind "--" and parse as arguments.
  CommandLine command_line(Argv{"prog", "file.txt", "--", "--literal"});
  command_line.AppendSwitchASCII("type", "renderer");
  command_line.AppendSwitch("no-sandbox");
  command_line.AppendSwitchPath("user-data-dir", FilePath("/data/with space"));
  EXPECT_THAT(command_line.argv(), ElementsAre("prog", "--type=renderer", "--no-sandbox",
                                               "--user-data-dir=/data/with space", "file.txt", "--", "--literal"));
  EXPECT_EQ(FilePath("/data/with space"), command_line.GetSwitchValuePath("user-data-dir"));
  ExpectReparsesToItself(command_line);
}

TEST(CommandLineTest, AppendingAgainReplacesTheSwitch) {
  CommandLine command_line(Argv{"prog", "--lang=en", "arg"});
  command_line.AppendSwitchASCII("lang", "fr");
  // The old "--lang=en" is taken out of argv(), not left there to be overridden by a later entry.
  EXPECT_THAT(command_line.argv(), ElementsAre("prog", "--lang=fr", "arg"));
  EXPECT_EQ("fr", command_line.GetSwitchValueASCII("lang"));
}

TEST(CommandLineTest, EmptyPathSwitchIsPresentWithoutValue) {
  // Even without a program the first slot of argv() is kept for it as an empty string, so switches
  // start at index 1.
  CommandLine command_line(CommandLine::NO_PROGRAM);
  // An empty path or value is written without the '=', as "--log-file" and not "--log-file=".
  command_line.AppendSwitchPath("log-file", FilePath());
  command_line.AppendSwitchNative("blank", "");
  EXPECT_TRUE(command_line.HasSwitch("log-file"));
  EXPECT_TRUE(command_line.GetSwitchValuePath("log-file").empty());
  EXPECT_THAT(command_line.argv(), ElementsAre("", "--log-file", "--blank"));
  ExpectReparsesToItself(command_line);
}

TEST(CommandLineTest, RemoveSwitchLeavesArgumentsAfterTheTerminator) {
  // "--a" and "-a=2" are both the switch a and are removed together. The "--a" behind the
  // terminator is an argument and stays.
  CommandLine command_line(Argv{"prog", "--a", "x", "-a=2", "--", "--a"});
  command_line.RemoveSwitch("a");
  EXPECT_FALSE(command_line.HasSwitch("a"));
  EXPECT_THAT(command_line.argv(), ElementsAre("prog", "x", "--", "--a"));
  EXPECT_THAT(command_line.GetArgs(), ElementsAre("x", "--a"));
  command_line.RemoveSwitch("never-there");
  // Removing an absent switch changes nothing: "prog", "x", "--" and "--a" are still there.
  EXPECT_EQ(4u, command_line.argv().size());
}

TEST(CommandLineTest, AppendArgKeepsSwitchLookingArgumentsPlain) {
  CommandLine command_line(Argv{"prog"});
  // "first" needs no terminator. One "--" is written before the first argument that starts with a
  // dash, and it covers all that follow. The "--" appended last is therefore an ordinary argument
  // and appears in GetArgs(), while the terminator does not.
  command_line.AppendArg("first");
  command_line.AppendArg("--not-a-switch");
  command_line.AppendArg("-x");
  command_line.AppendArg("--");
  // Lands ahead of "first", because behind the terminator it would be read back as an argument.
  command_line.AppendSwitch("real");
  EXPECT_THAT(command_line.argv(), ElementsAre("prog", "--real", "first", "--", "--not-a-switch", "-x", "--"));
  EXPECT_THAT(command_line.GetArgs(), ElementsAre("first", "--not-a-switch", "-x", "--"));
  EXPECT_FALSE(command_line.HasSwitch("not-a-switch"));
  ExpectReparsesToItself(command_line);
}

TEST(CommandLineTest, NonAsciiValuesNeedTheNativeGetter) {
  // The last two bytes are the UTF-8 form of one accented letter and lie outside ASCII, so the
  // ASCII getter gives an empty string instead of the raw bytes.
  const CommandLine command_line(Argv{"prog", "--name=caf\xC3\xA9"});
  EXPECT_EQ("", command_line.GetSwitchValueASCII("name"));
  EXPECT_EQ("caf\xC3\xA9", command_line.GetSwitchValueNative("name"));
}

TEST(CommandLineTest, CopySwitchesAndAppendArguments) {
  const CommandLine source(Argv{"/bin/main", "--lang=de", "--enable-logging", "--other=1", "doc.txt"});
  CommandLine child(FilePath("/bin/child"));
  // "missing" is not set in source and is skipped without an error. "--other=1" is not listed and
  // so is not copied.
  const char* const kCopied[] = {"lang", "enable-logging", "missing"};
  child.CopySwitchesFrom(source, kCopied);
  EXPECT_THAT(child.argv(), ElementsAre("/bin/child", "--lang=de", "--enable-logging"));

  CommandLine combined(FilePath("/bin/wrapper"));
  // The wrapper keeps its own program, so "/bin/main" becomes its first plain argument, while the
  // switches of source become switches of combined.
  combined.AppendArguments(source, /*include_program=*/true);
  EXPECT_EQ("1", combined.GetSwitchValueASCII("other"));
  EXPECT_THAT(combined.GetArgs(), ElementsAre("/bin/main", "doc.txt"));
  ExpectReparsesToItself(combined);
}

TEST(CommandLineTest, StringsAreShellQuoted) {
  // Quotes go around just the strings that need them: those with a space, an apostrophe or a
  // dollar sign, and the empty one. An apostrophe cannot stand inside single quotes, so "it's"
  // closes the quote, adds an escaped apostrophe and opens a new quote.
  CommandLine command_line(Argv{"/bin/prog", "--a=b c", "it's", "", "plain-1.0", "$HOME"});
  EXPECT_EQ("/bin/prog '--a=b c' 'it'\\''s' '' plain-1.0 '$HOME'", command_line.GetCommandLineString());
  EXPECT_EQ("'--a=b c' 'it'\\''s' '' plain-1.0 '$HOME'", command_line.GetArgumentsString());
  command_line.SetProgram(FilePath("/other"));
  EXPECT_EQ(FilePath("/other"), command_line.GetProgram());
}

TEST(CommandLineTest, EmptyArgvHasAnEmptyProgram) {
  // With argc 0 there is no argv[0] to read, yet GetProgram() must still answer with an empty
  // path.
  const CommandLine command_line(0, nullptr);
  EXPECT_TRUE(command_line.GetProgram().empty());
  EXPECT_THAT(command_line.GetArgs(), IsEmpty());
}

// The process-wide object outlives a single test, so it is cleared on both sides: each test starts
// uninitialised and leaves nothing for the next.
class CurrentProcessCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { CommandLine::Reset(); }
  void TearDown() override { CommandLine::Reset(); }
};

TEST_F(CurrentProcessCommandLineTest, InitOnceThenKeepsTheFirst) {
  const char* const first[] = {"kestrane", "--type=renderer"};
  const char* const second[] = {"other", "--type=utility"};
  EXPECT_FALSE(CommandLine::InitializedForCurrentProcess());
  EXPECT_TRUE(CommandLine::Init(2, first));
  // A second Init() returns false and ignores its arguments, so the type stays "renderer".
  EXPECT_FALSE(CommandLine::Init(2, second));
  EXPECT_EQ("renderer", CommandLine::ForCurrentProcess()->GetSwitchValueASCII("type"));

  // Changes through the process-wide object stay for every later reader.
  CommandLine::ForCurrentProcess()->AppendSwitch("added");
  EXPECT_TRUE(CommandLine::ForCurrentProcess()->HasSwitch("added"));
}

TEST_F(CurrentProcessCommandLineTest, ForCurrentProcessBeforeInitStops) {
  // SetUp() has just reset the object, so this call must end the process with a message naming
  // CommandLine::Init. The death test runs it in a child process, and the test itself goes on.
  EXPECT_DEATH(CommandLine::ForCurrentProcess(), "CommandLine::Init");
}

}  // namespace
}  // namespace base
