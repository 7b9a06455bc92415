/*
 * Checks that spelling requests are answered by the dictionary of the language their pipe was
 * bound with. A small en_US dictionary is written to a temporary folder, and each check binds a
 * new pipe, sends one text and runs the loop until the answer is noted as a string. Languages
 * without a dictionary, and names that try to leave the folder, must accept any text.
 */
#include "src/browser/spellcheck/spell_check_hosts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/remote.h"

namespace browser {
namespace {

// The hyphen becomes an underscore to match the file names. A language containing a slash gives an
// empty name, so it can never form a path out of the folder.
TEST(SpellCheckHostsTest, ALanguagesDictionaryIsItsNameWithAnUnderscore) {
  const struct {
    const char* language;
    const char* name;
  } cases[] = {{"en-US", "en_US"}, {"de", "de"}, {"pt-BR", "pt_BR"}, {"../en", ""}, {"en/US", ""}};
  for (const auto& test : cases) EXPECT_EQ(SpellCheckHosts::DictionaryName(test.language), test.name) << test.language;
}

// Each pipe is answered by its language's dictionary in the folder; a language without one takes every text.
TEST(SpellCheckHostsTest, EachPipeIsAnsweredInItsLanguage) {
  base::SingleThreadTaskExecutor executor;
  const std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/hosts_test";
  ASSERT_TRUE(base::CreateDirectory(base::FilePath(folder)));
  ASSERT_TRUE(base::WriteFile(base::FilePath(folder + "/en_US.aff"), "SET UTF-8\nTRY esiarntolcdugmphbyfvkwz\n"));
  // The first line of a .dic file is the number of words that follow.
  ASSERT_TRUE(base::WriteFile(base::FilePath(folder + "/en_US.dic"), "2\nthe\ncat\n"));
  SpellCheckHosts hosts{base::FilePath(folder)};

  std::vector<std::string> answers;
  auto check = [&](const std::string& language, const std::u16string& text) {
    // The remote lives only as long as this call, so the loop has to run before the lambda returns
    // or the answer would be lost with the pipe.
    ipc::Remote<page_ipc::SpellCheckHost> host;
    hosts.Bind(language, host.BindNewPipeAndPassReceiver());
    host->CheckSpelling(text,
                        base::BindOnce(
                            [](std::vector<std::string>* answers, std::string language, bool correct, int32_t start,
                               int32_t length, std::vector<std::u16string>) {
                              answers->push_back(language + (correct ? " correct" : " wrong at ") +
                                                 (correct ? "" : std::to_string(start) + "+" + std::to_string(length)));
                            },
                            &answers, language));
    base::RunLoop().RunUntilIdle();
  };
  check("en-US", u"the cat");
  check("en-US", u"the teh");
  check("fr", u"the teh");
  check("../hosts_test/en-US", u"teh");  // the same dictionary, if a name could leave the folder
  // In "the teh" the wrong word starts after "the" and a space, at 4, and is 3 long, hence "4+3".
  EXPECT_EQ(answers, (std::vector<std::string>{"en-US correct", "en-US wrong at 4+3", "fr correct",
                                               "../hosts_test/en-US correct"}));

  // A test's dictionary answers every language.
  hosts.UseDictionaryForTesting(base::FilePath(folder + "/en_US"));
  answers.clear();
  // French accepted "the teh" above; with the override in place the same language now reports
  // "teh" at 0.
  check("fr", u"teh");
  EXPECT_EQ(answers, (std::vector<std::string>{"fr wrong at 0+3"}));
  base::DeletePathRecursively(base::FilePath(folder));
}

}  // namespace
}  // namespace browser
