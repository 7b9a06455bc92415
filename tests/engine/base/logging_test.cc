/*
 * Checks log filtering, message text and the CHECK macros. A handler installed by the fixture
 * collects messages in a vector instead of letting them be printed, and TearDown puts the global
 * handler and level back. Failing checks end the process, so they run as death tests.
 */
#include "engine/base/logging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Captured {
  logging::LogSeverity severity;
  std::string message;
};
// The handler is a plain function without a context argument, so it finds the running test's
// vector through this global.
std::vector<Captured>* g_captured = nullptr;

bool Capture(logging::LogSeverity severity, const char*, int, const std::string& message) {
  g_captured->push_back({severity, message});
  // Reports the message as handled.
  return true;
}

class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_captured = &captured_;
    logging::SetLogMessageHandler(&Capture);
  }
  void TearDown() override {
    // The handler is removed before the pointer is cleared, so no message can reach Capture with a
    // null vector.
    logging::SetLogMessageHandler(nullptr);
    logging::SetMinLogLevel(logging::LOGGING_INFO);
    g_captured = nullptr;
  }
  std::vector<Captured> captured_;
};

TEST_F(LoggingTest, HandlerSeesSeverityAndTextAndMinLevelFilters) {
  LOG(INFO) << "one " << 1;
  logging::SetMinLogLevel(logging::LOGGING_ERROR);
  LOG(WARNING) << "dropped";
  LOG(ERROR) << "kept";
  // The warning lies below the error level and is dropped, leaving the first and the last message.
  ASSERT_EQ(captured_.size(), 2u);
  EXPECT_EQ(captured_[0].severity, logging::LOGGING_INFO);
  EXPECT_EQ(captured_[0].message, "one 1");
  EXPECT_EQ(captured_[1].severity, logging::LOGGING_ERROR);
}

TEST_F(LoggingTest, FilteredMessageDoesNotEvaluateItsOperands) {
  logging::SetMinLogLevel(logging::LOGGING_ERROR);
  int evaluated = 0;
  // A filtered statement must skip the whole stream expression, so the increment never happens.
  // Operands with side effects therefore depend on the level.
  LOG(INFO) << ++evaluated;
  EXPECT_EQ(evaluated, 0);
}

TEST_F(LoggingTest, ErrnoMessageCarriesTheErrorText) {
  // Set directly before the statement, because other library calls in between could overwrite it.
  errno = ENOENT;
  PLOG(ERROR) << "open";
  ASSERT_EQ(captured_.size(), 1u);
  EXPECT_NE(captured_[0].message.find("open: No such file or directory"), std::string::npos);
}

TEST(LoggingDeathTest, FailedCheckStopsTheProcess) {
  // The expected text is a regular expression, hence the escaped plus sign and, below, the escaped
  // parentheses.
  EXPECT_DEATH(CHECK(1 + 1 == 3) << "arithmetic", "Check failed: 1 \\+ 1 == 3. arithmetic");
  EXPECT_DEATH(CHECK_EQ(2, 3), "Check failed: 2 == 3 \\(2 vs. 3\\)");
  EXPECT_DEATH(LOG(FATAL) << "fatal", "fatal");
}

TEST(LoggingTest2, PassingChecksInsideUnbracedIfElseKeepTheElse) {
  // If CHECK_EQ expanded to a bare if, the else would attach to it. With branch at 0 nothing would
  // then run, and the value would stay 0 instead of becoming 2.
  int branch = 0;
  if (branch == 1)
    CHECK_EQ(branch, 1);
  else
    branch = 2;
  EXPECT_EQ(branch, 2);
}

}  // namespace
