/*
 * Tests the path of a spelling request from the engine's text to a script provider and back to
 * marked ranges. A request posts a task, the task hands the provider a list of words, and the
 * provider's reply finishes the completion. The provider here only stores its questions in
 * `asked`, so a test chooses when, how often and in what order replies come. Each completion
 * writes into an Outcome owned by the test.
 */
#include "src/renderer/text_check/script_text_checker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "tests/support/binding_test_fixture.h"

namespace text_check {
namespace {

// What the engine was told about one request.
struct Outcome {
  bool finished = false;
  bool cancelled = false;
  std::vector<std::pair<int32_t, int32_t>> ranges;
};

class RecordingCompletion : public web::TextCheckCompletion {
 public:
  // `outcome` is not owned and must outlive the request, because the checker may hold the
  // completion until it is answered, replaced or destroyed.
  explicit RecordingCompletion(Outcome* outcome) : outcome_(outcome) {}
  void DidFinishCheckingText(std::vector<web::TextCheckResult> results) override {
    outcome_->finished = true;
    for (const web::TextCheckResult& result : results) outcome_->ranges.emplace_back(result.location, result.length);
  }
  void DidCancelCheckingText() override { outcome_->cancelled = true; }

 private:
  Outcome* const outcome_;
};

class ScriptTextCheckerTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // The provider keeps every question; the test answers them through their reply functions.
    Run("globalThis.asked = []; globalThis.provider = { spellCheck(words, reply) { asked.push({ words, reply }); } };");
    v8::Local<v8::Value> provider = Run("provider").ToLocalChecked();
    checker_ = std::make_unique<ScriptTextChecker>("en-US", isolate(), provider.As<v8::Object>());
  }
  void TearDown() override {
    // The checker was given the isolate and a script object, so it goes before the fixture that
    // provides them.
    checker_.reset();
    BindingTest::TearDown();
  }

  void Request(const std::u16string& text, Outcome* outcome) {
    checker_->RequestTextCheck(text, std::make_unique<RecordingCompletion>(outcome));
  }
  void RunTasks() { base::RunLoop().RunUntilIdle(); }

  base::SingleThreadTaskExecutor executor_;
  std::unique_ptr<ScriptTextChecker> checker_;
};

// The word list is sorted and free of duplicates, while ranges cover each occurrence: one reported
// "teh" in "the teh teh teh" gives starts 4, 8 and 12. Offsets count UTF-16 units, so the emoji
// takes two and the space one, putting "teh" at 3. For "isnn't", reported along with its part
// "isnn", the whole word is marked as {0, 6}, not the part.
TEST_F(ScriptTextCheckerTest, MarksTheReportedWordsWhereverTheyStandInUtf16) {
  struct Case {
    const char* name;
    std::u16string text;
    const char* expected_words;
    const char* reported;
    std::vector<std::pair<int32_t, int32_t>> ranges;
  };
  const Case kCases[] = {
      {"a word three times", u"the teh teh teh", R"(["teh","the"])", "['teh']", {{4, 3}, {8, 3}, {12, 3}}},
      {"after a character outside the basic plane", u"\U0001F600 teh", R"(["teh"])", "['teh']", {{3, 3}}},
      {"nothing reported", u"the teh", R"(["teh","the"])", "[]", {}},
      // A compound word is marked only with one of its parts.
      {"a compound whose parts are correct", u"isn't", R"(["isn","isn't","t"])", R"(["isn't"])", {}},
      {"a compound with a misspelled part", u"isnn't", R"(["isnn","isnn't","t"])", R"(["isnn't","isnn"])", {{0, 6}}},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    // Empties the list so that asked[0] is this case's question.
    Run("asked.length = 0");
    Outcome outcome;
    Request(test_case.text, &outcome);
    EXPECT_EQ(RunToString("asked.length"), "0") << "the provider was asked inside the engine's request";
    RunTasks();
    ASSERT_EQ(RunToString("asked.length"), "1");
    EXPECT_EQ(RunToString("JSON.stringify(asked[0].words)"), test_case.expected_words);
    Run(std::string("asked[0].reply(") + test_case.reported + ")");
    // No tasks are run after the reply: the completion finishes inside the reply call itself.
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.ranges, test_case.ranges);
  }
}

TEST_F(ScriptTextCheckerTest, TextsWithoutLettersAreCancelledWithoutAskingTheProvider) {
  for (const std::u16string& text : {std::u16string(u"123 ,, 45"), std::u16string()}) {
    Outcome outcome;
    Request(text, &outcome);
    // Checked before any task runs, so the cancellation happens within the request. Running the
    // tasks afterwards shows that no question was left queued.
    EXPECT_TRUE(outcome.cancelled);
    RunTasks();
  }
  EXPECT_EQ(RunToString("asked.length"), "0");
}

TEST_F(ScriptTextCheckerTest, ANewerRequestCancelsTheOlderAndItsLateReplyMarksNothing) {
  // Replaced before its task ran: cancelled, never asked about.
  Outcome replaced;
  Outcome first;
  Request(u"replaced", &replaced);
  Request(u"teh first", &first);
  EXPECT_TRUE(replaced.cancelled);
  RunTasks();
  // Two requests were made, but the task of the replaced one asks nothing.
  ASSERT_EQ(RunToString("asked.length"), "1");
  EXPECT_EQ(RunToString("JSON.stringify(asked[0].words)"), R"(["first","teh"])");

  // Replaced while the provider had it: the old reply comes after the newer request and marks nothing.
  Outcome second;
  Request(u"teh second", &second);
  EXPECT_TRUE(first.cancelled);
  RunTasks();
  // The old reply names "teh", which also stands in the newer text, so applying it to the wrong
  // request would show up here as a finish or a mark at 0.
  Run("asked[0].reply(['teh'])");
  EXPECT_FALSE(second.finished);
  EXPECT_TRUE(first.ranges.empty());
  Run("asked[1].reply(['second'])");
  EXPECT_TRUE(second.finished);
  // Only "second" is marked, at offset 4 with length 6.
  EXPECT_EQ(second.ranges, (std::vector<std::pair<int32_t, int32_t>>{{4, 6}}));
  // A reply answered twice changes nothing.
  Run("asked[1].reply(['teh'])");
  EXPECT_EQ(second.ranges.size(), 1u);
}

TEST_F(ScriptTextCheckerTest, ACheckerThatGoesCancelsItsPendingRequest) {
  Outcome outcome;
  Request(u"teh", &outcome);
  RunTasks();
  // The script's `asked` list still holds the reply function, which therefore outlives the
  // checker.
  checker_.reset();
  EXPECT_TRUE(outcome.cancelled);
  // Its reply function does nothing now.
  Run("asked[0].reply(['teh'])");
  EXPECT_FALSE(outcome.finished);
}

}  // namespace
}  // namespace text_check
