/*
 * Checks a result type that holds either a value or the reason for a failure, using a small digit
 * parser as the example caller. A failure travels up by being wrapped again in Unexpected at each
 * level, while a plain return makes a success. Callers have to ask which side is present before
 * reading it, because reading the wrong side ends the process. The tests also cover move-only
 * contents, conversion of the error type and results that carry no value.
 */
#include "engine/base/types/expected.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace base {
namespace {

struct ParseError {
  enum class Kind { kEmpty, kNotANumber };
  Kind kind;
  std::string reason;
};

Expected<int, ParseError> ParseDigit(const std::string& text) {
  // An empty text would fail the size test below as well, so it is asked about first to get its
  // own kind.
  if (text.empty()) return Unexpected(ParseError{ParseError::Kind::kEmpty, "nothing to read"});
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') {
    return Unexpected(ParseError{ParseError::Kind::kNotANumber, "\"" + text + "\" is not a digit"});
  }
  // The plain int converts to a successful result; '7' - '0' gives 7.
  return text[0] - '0';
}

// A caller one level up passes the reason on unchanged and gives a value of another type.
Expected<std::vector<int>, ParseError> ParseDigits(const std::vector<std::string>& texts) {
  std::vector<int> digits;
  for (const std::string& text : texts) {
    Expected<int, ParseError> digit = ParseDigit(text);
    // The error is moved out and wrapped again because the two result types differ in their value.
    // The first failure ends the loop: for "1", "", "x" the caller hears about the empty text and
    // "x" is never parsed.
    if (!digit) return Unexpected(std::move(digit).error());
    // Dereferencing is allowed here only because the failure case has just returned.
    digits.push_back(*digit);
  }
  return digits;
}

TEST(ExpectedTest, TheReasonOfAFailureReachesTheCallerThroughEveryLevel) {
  const struct {
    std::vector<std::string> texts;
    bool ok;
    // The successful rows leave this at {}; it is compared only when a failure is expected.
    ParseError::Kind kind;
    std::string reason;
  } cases[] = {
      {{"1", "2", "3"}, true, {}, ""},
      {{}, true, {}, ""},
      {{"1", "", "x"}, false, ParseError::Kind::kEmpty, "nothing to read"},
      {{"1", "x2", ""}, false, ParseError::Kind::kNotANumber, "\"x2\" is not a digit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.texts));
    Expected<std::vector<int>, ParseError> digits = ParseDigits(c.texts);
    // These are ASSERTs because the branches below read one side, and reading the absent one would
    // stop the whole test program.
    ASSERT_EQ(c.ok, digits.has_value());
    ASSERT_EQ(c.ok, static_cast<bool>(digits));
    if (c.ok) {
      EXPECT_EQ(c.texts.size(), digits->size());
    } else {
      EXPECT_EQ(c.kind, digits.error().kind);
      EXPECT_EQ(c.reason, digits.error().reason);
    }
  }
  EXPECT_EQ((std::vector<int>{1, 2, 3}), ParseDigits({"1", "2", "3"}).value());
}

// A unique_ptr can't be copied, so these lines compile only if value() and error() can hand out
// their content from a moved result.
TEST(ExpectedTest, MoveOnlyValuesAndErrorsMoveOut) {
  Expected<std::unique_ptr<int>, std::string> made = std::make_unique<int>(7);
  std::unique_ptr<int> taken = std::move(made).value();
  ASSERT_TRUE(taken);
  EXPECT_EQ(7, *taken);

  Expected<int, std::unique_ptr<std::string>> failed = Unexpected(std::make_unique<std::string>("why"));
  std::unique_ptr<std::string> reason = std::move(failed).error();
  ASSERT_TRUE(reason);
  EXPECT_EQ("why", *reason);
}

TEST(ExpectedTest, AFailureMadeFromAnotherTypeConvertsToTheErrorType) {
  // A literal reason becomes the std::string error, and a std::string value is not taken for an error.
  Expected<std::string, int> value = std::string("text");
  ASSERT_TRUE(value);
  EXPECT_EQ("text", *value);
  Expected<int, std::string> failure = Unexpected("no digits");
  ASSERT_FALSE(failure);
  EXPECT_EQ("no digits", failure.error());
  // The fallback is used for a failure only; the success on the next line keeps its own 3.
  EXPECT_EQ(5, failure.value_or(5));
  EXPECT_EQ(3, (Expected<int, std::string>(3).value_or(5)));
}

TEST(ExpectedTest, AResultWithoutAValueIsASuccessOrItsReason) {
  const auto check = [](bool good) -> Expected<void, std::string> {
    if (!good) return Unexpected(std::string("bad"));
    // Empty braces build the success, since there is no value to return.
    return {};
  };
  EXPECT_TRUE(check(true));
  // On a success this returns quietly. It is the call that stops the process when the result is a
  // failure.
  check(true).value();
  const Expected<void, std::string> failed = check(false);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ("bad", failed.error());
}

// Taking a failure for a success, or a success for a failure, is a fault of the caller.
TEST(ExpectedDeathTest, ReadingTheWrongSideStopsTheProcess) {
  // In this style the child process runs the test program again up to the statement that should
  // die, instead of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Expected<int, std::string> failure = Unexpected(std::string("why"));
  const Expected<int, std::string> success = 1;
  const Expected<void, std::string> void_failure = Unexpected(std::string("why"));
  // A default-constructed void result counts as a success.
  const Expected<void, std::string> void_success;
  const struct {
    const char* name;
    // The read is wrapped in a function so that building the table doesn't run it; it happens
    // inside EXPECT_DEATH, in the child.
    std::function<void()> read;
    // A pattern to be found in what the dying process writes to stderr.
    const char* message;
  } cases[] = {
      {"value of a failure", [&] { (void)failure.value(); }, "value of a failed result"},
      {"dereferenced failure", [&] { (void)*failure; }, "value of a failed result"},
      {"error of a success", [&] { (void)success.error(); }, "error of a successful result"},
      {"void failure taken for a success", [&] { void_failure.value(); }, "taken for a success"},
      {"error of a void success", [&] { (void)void_success.error(); }, "error of a successful result"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.read(), c.message);
  }
}

}  // namespace
}  // namespace base
