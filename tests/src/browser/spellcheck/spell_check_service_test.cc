/*
 * Checks that a spelling service finds the first misspelled word of a text and reports its place,
 * length and suggestions. The fixture writes a four-word dictionary as a pair of files, and Check
 * turns the service's callback into a return value. A service whose dictionary files are absent
 * must accept everything.
 */
#include "src/browser/spellcheck/spell_check_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"

namespace browser {
namespace {

// A dictionary of a few words, written into the run's temporary folder.
class SpellCheckServiceTest : public ::testing::Test {
 protected:
  // `base_` is the path without an extension; the service is given that and the .aff and .dic
  // files share it.
  void SetUp() override {
    base_ = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/fixture_en";
    ASSERT_TRUE(base::WriteFile(base::FilePath(base_ + ".aff"), "SET UTF-8\nTRY esiarntolcdugmphbyfvkwz'\n"));
    ASSERT_TRUE(base::WriteFile(base::FilePath(base_ + ".dic"), "4\nthe\ncat\nsat\ndon't\n"));
  }
  void TearDown() override {
    base::DeleteFile(base::FilePath(base_ + ".aff"));
    base::DeleteFile(base::FilePath(base_ + ".dic"));
  }

  struct Answer {
    bool correct;
    int32_t start;
    int32_t length;
    std::vector<std::u16string> suggestions;
  };
  // Relies on the callback running before CheckSpelling returns, since it writes to a local and no
  // message loop runs here.
  static Answer Check(SpellCheckService& service, const std::u16string& text) {
    std::optional<Answer> answer;
    service.CheckSpelling(text, base::BindOnce(
                                    [](std::optional<Answer>* out, bool correct, int32_t start, int32_t length,
                                       std::vector<std::u16string> suggestions) {
                                      *out = Answer{correct, start, length, std::move(suggestions)};
                                    },
                                    &answer));
    EXPECT_TRUE(answer.has_value()) << "answered at once";
    // EXPECT lets the function go on, so a missing answer is replaced by an empty one instead of
    // reading an empty optional.
    return answer.value_or(Answer{});
  }

  std::string base_;
};

TEST_F(SpellCheckServiceTest, TheFirstMisspelledWordIsNamedInUtf16UnitsWithItsSuggestions) {
  SpellCheckService service{base::FilePath(base_)};
  ASSERT_TRUE(service.has_dictionary());
  EXPECT_TRUE(service.IsCorrect("cat"));
  EXPECT_FALSE(service.IsCorrect("teh"));
  EXPECT_THAT(service.Suggestions("teh"), ::testing::Contains("the"));

  const struct {
    std::u16string text;
    bool correct;
    int32_t start;
    int32_t length;
  } cases[] = {
      {u"the cat sat", true, 0, 0},        {u"don't, the cat!", true, 0, 0}, {u"the cat teh", false, 8, 3},
      {u"\u00e9t\u00e9 the", false, 0, 3}, {u"  12 ?? ", true, 0, 0},        {u"the catt sat teh", false, 4, 4},
  };
  for (const auto& test : cases) {
    // Narrows each unit to a char, which is good enough for a failure message.
    SCOPED_TRACE(std::string(test.text.begin(), test.text.end()));
    Answer answer = Check(service, test.text);
    EXPECT_EQ(answer.correct, test.correct);
    EXPECT_EQ(answer.start, test.start);
    EXPECT_EQ(answer.length, test.length);
  }
  EXPECT_THAT(Check(service, u"the cat teh").suggestions, ::testing::Contains(u"the"));
}

TEST_F(SpellCheckServiceTest, WithoutADictionaryEveryTextIsCorrect) {
  // No files exist under this path, so the service is built without a dictionary and must still
  // answer.
  SpellCheckService service{base::FilePath(base_ + "_missing")};
  EXPECT_FALSE(service.has_dictionary());
  EXPECT_TRUE(service.IsCorrect("zzxq"));
  EXPECT_TRUE(Check(service, u"zzxq qqq").correct);
}

}  // namespace
}  // namespace browser
