/*
 * Runs a table of command lines through FindRefusedScriptRuntimeFlag and compares the name it
 * reports, or nullopt, with the expected one. The rows fix the matching: a name is cut at its
 * first equals sign, letter case counts, a longer or shorter name does not match, and a flag is
 * found at the start, in the middle or at the end of the list.
 */
#include "src/app/refused_script_runtime_flags.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

struct FlagCase {
  std::vector<std::string> arguments;
  // Holds the bare name, so --watch-path=src expects --watch-path; nullopt means that nothing in
  // the list is refused.
  std::optional<std::string_view> refused;
};

TEST(RefusedScriptRuntimeFlagsTest, NameBeforeTheFirstEqualsSignIsLookedUpExactly) {
  const FlagCase cases[] = {
      {{"kestrane", "script.js"}, std::nullopt},
      {{"kestrane", "--test", "script.js"}, "--test"},
      {{"kestrane", "script.js", "--test"}, "--test"},  // the script's own arguments count too
      {{"kestrane", "--watch-path=src", "script.js"}, "--watch-path"},
      {{"kestrane", "--test=", "script.js"}, "--test"},
      {{"kestrane", "--build-snapshot", "entry.js"}, "--build-snapshot"},
      {{"kestrane", "--prof-process", "isolate.log"}, "--prof-process"},
      {{"kestrane", "--watch", "script.js"}, "--watch"},
      {{"kestrane", "--TEST", "script.js"}, std::nullopt},
      {{"kestrane", "--test-only", "--watch-preserve-output", "script.js"}, std::nullopt},
      {{"kestrane", "-test", "test", "--tes", "x=--test"}, std::nullopt},
      {{"--test"}, "--test"},                                       // the program entry is looked at as well
      {{"kestrane", "--inspect", "--watch", "--test"}, "--watch"},  // the first refused one is reported
  };
  for (const FlagCase& c : cases) {
    std::string joined;
    for (const std::string& argument : c.arguments) joined += argument + " ";
    EXPECT_EQ(FindRefusedScriptRuntimeFlag(c.arguments), c.refused) << joined;
  }
}

}  // namespace
}  // namespace app
