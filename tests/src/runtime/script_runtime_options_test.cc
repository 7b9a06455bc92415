/*
 * Checks how command-line arguments, option variables and fuses are turned into the script
 * runtime's settings. Tables of cases cover the argument list passed to the runtime and the
 * filtering of an options string, including the exact white space left behind. A fixture then runs
 * the same filtering on the process's real environment variables and puts the old values back
 * afterwards. The last tests pin the numeric flags and the type name of each environment kind. Log
 * messages are captured where the number or text of the reports matters.
 */
#include "src/runtime/script_runtime_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <node.h>

#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/process/environment.h"
#include "tests/support/log_capture.h"

namespace runtime {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using testing_support::LogCapture;

// One row of the argument table. `argv` is the full command line with the program first,
// `expected` the complete list in order, and `name` is printed when the row fails.
struct ArgumentsCase {
  const char* name;
  ScriptRuntimeKind kind;
  std::vector<std::string> argv;
  bool extra_switches_fuse;
  std::vector<std::string> expected;
};

// The result starts with the fixed name "kestrane" whatever argv holds, even nothing. In the
// --inspect=9229 row the program path is replaced by that name, the switch is recognised by the
// part before "=" and kept whole, and "app" is dropped because it is no known switch.
TEST(ScriptRuntimeOptionsTest, RuntimeArgumentsPassOnlyKnownSwitches) {
  const std::vector<ArgumentsCase> cases = {
      {"no arguments at all", ScriptRuntimeKind::kBrowser, {}, true, {"kestrane"}},
      {"the program is never passed", ScriptRuntimeKind::kBrowser, {"/opt/app/kestrane"}, true, {"kestrane"}},
      {"inspector switch with the fuse on keeps its value",
       ScriptRuntimeKind::kBrowser,
       {"/opt/app/kestrane", "--inspect=9229", "app"},
       true,
       {"kestrane", "--inspect=9229"}},
      {"inspector switch with the fuse off is dropped",
       ScriptRuntimeKind::kBrowser,
       {"/opt/app/kestrane", "--inspect=9229", "--inspect-brk"},
       false,
       {"kestrane"}},
      {"always-passed switches pass without the fuse, in order",
       ScriptRuntimeKind::kUtility,
       {"p", "--trace-warnings", "--unknown", "--no-deprecation"},
       false,
       {"kestrane", "--trace-warnings", "--no-deprecation"}},
      {"a lone -- passes, an unknown --x does not",
       ScriptRuntimeKind::kBrowser,
       {"p", "--x", "--", "--x=1"},
       true,
       {"kestrane", "--"}},
      {"a name must match whole, not as a prefix",
       ScriptRuntimeKind::kBrowser,
       {"p", "--inspector", "--trace-warnings-x", "--inspect-portal=1"},
       true,
       {"kestrane"}},
      {"renderers end with the fetch switch",
       ScriptRuntimeKind::kRenderer,
       {"p", "--trace-warnings"},
       true,
       {"kestrane", "--trace-warnings", "--no-experimental-fetch"}},
      {"private-loop environments end with the fetch switch",
       ScriptRuntimeKind::kPrivateLoop,
       {},
       true,
       {"kestrane", "--no-experimental-fetch"}},
  };
  for (const ArgumentsCase& test_case : cases) {
    EXPECT_THAT(BuildRuntimeArguments(test_case.kind, test_case.argv, test_case.extra_switches_fuse),
                ElementsAreArray(test_case.expected))
        << test_case.name;
  }
  // The table spells the switch out by hand, while these two checks look at the constant itself:
  // its length, 23 characters, and its ending.
  EXPECT_EQ(std::string(kNoExperimentalFetchSwitch).size(), 23u);
  EXPECT_TRUE(std::string(kNoExperimentalFetchSwitch).ends_with("al-fetch"));
}

// One row of the filter table. `expected_value` includes the spaces that stay behind;
// `expected_removed` has bare names without "=value", in order of appearance and with repeats.
struct FilterCase {
  const char* value;
  bool packaged;
  const char* expected_value;
  std::vector<std::string> expected_removed;
};

// Options must be cut at their own position, not at the first place where their text occurs. In
// "--secure-heap-min=64 --secure-heap=1024" the refused option starts at offset 21, while a plain
// search for its name would hit offset 0 and damage the allowed one. Spaces are never merged: two
// before and three after a removed option leave five.
TEST(ScriptRuntimeOptionsTest, FilteringCutsOutExactlyTheRefusedOptions) {
  const std::vector<FilterCase> cases = {
      {"--max-old-space-size=512 --trace-warnings", false, "--max-old-space-size=512 --trace-warnings", {}},
      {"--trace-warnings --use-openssl-ca", false, "--trace-warnings ", {"--use-openssl-ca"}},
      {"--use-openssl-ca --trace-warnings", false, " --trace-warnings", {"--use-openssl-ca"}},
      // A denied name that begins an earlier option: the earlier option stays whole.
      {"--secure-heap-min=64 --secure-heap=1024", false, "--secure-heap-min=64 ", {"--secure-heap"}},
      {"--force-fips-x --force-fips", false, "--force-fips-x ", {"--force-fips"}},
      // A denied name that also occurs inside an earlier option's value.
      {"--require=--enable-fips.js --enable-fips", false, "--require=--enable-fips.js ", {"--enable-fips"}},
      // Separators and the white space around options stay where they were.
      {"  --enable-fips   --no-warnings ", false, "     --no-warnings ", {"--enable-fips"}},
      // Only spaces separate options (as for the runtime itself): a tab is part of the option.
      {"--openssl-config=/etc/x.cnf\t--no-warnings", false, "", {"--openssl-config"}},
      {"--no-warnings\t --openssl-config", false, "--no-warnings\t ", {"--openssl-config"}},
      {"--use-bundled-ca --use-bundled-ca", false, " ", {"--use-bundled-ca", "--use-bundled-ca"}},
      {"", false, "", {}},
      // Packaged applications keep only allowed options, denied or not.
      {"--require=./hook.js --max-old-space-size=512", true, " --max-old-space-size=512", {"--require"}},
      {"--max-old-space-size=512 --enable-fips", true, "--max-old-space-size=512 ", {"--enable-fips"}},
      {"--no-warnings --loader x", true, "--no-warnings  ", {"--loader", "x"}},
  };
  for (const FilterCase& test_case : cases) {
    // Made anew for each row and before the call, so the messages counted below belong to this row
    // alone.
    LogCapture log;
    FilteredRuntimeOptions filtered = FilterRuntimeOptions(test_case.value, test_case.packaged);
    EXPECT_EQ(filtered.value, test_case.expected_value) << "'" << test_case.value << "'";
    EXPECT_THAT(filtered.removed_names, ElementsAreArray(test_case.expected_removed)) << "'" << test_case.value << "'";
    // One error per removed option, naming it.
    ASSERT_EQ(log.messages().size(), test_case.expected_removed.size()) << "'" << test_case.value << "'";
    // The size assertion above makes both indexes valid. Comparing by position also requires the
    // errors to come in the order of removal.
    for (size_t i = 0; i < log.messages().size(); ++i) {
      EXPECT_THAT(log.messages()[i], HasSubstr(test_case.expected_removed[i]));
    }
  }
}

// Saves the two variables before each test and restores them after it. They belong to the whole
// process, so a changed value would otherwise reach later tests and any runtime started in them.
class OptionVariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_ = base::Environment::Create();
    // The return value is kept beside the text because an empty string alone could not tell an
    // unset variable from an empty one.
    saved_options_ = environment_->GetVar(kRuntimeOptionsVariable, &options_);
    saved_certificates_ = environment_->GetVar(kExtraCertificatesVariable, &certificates_);
  }
  void TearDown() override {
    if (saved_options_) {
      environment_->SetVar(kRuntimeOptionsVariable, options_);
    } else {
      // The variable was absent before the test, so it has to be removed; writing back an empty
      // value would leave it defined.
      environment_->UnSetVar(kRuntimeOptionsVariable);
    }
    if (saved_certificates_) {
      environment_->SetVar(kExtraCertificatesVariable, certificates_);
    } else {
      environment_->UnSetVar(kExtraCertificatesVariable);
    }
  }

  std::unique_ptr<base::Environment> environment_;

 private:
  bool saved_options_ = false;
  bool saved_certificates_ = false;
  std::string options_;
  std::string certificates_;
};

// Neither value matters here: --trace-warnings would pass the filter, but without the fuse the
// whole variable goes. The two messages are one for each variable.
TEST_F(OptionVariablesTest, WithoutTheFuseBothVariablesAreRemovedWithAWarningEach) {
  environment_->SetVar(kRuntimeOptionsVariable, "--trace-warnings");
  environment_->SetVar(kExtraCertificatesVariable, "/tmp/extra.pem");
  LogCapture log;
  SanitizeRuntimeOptionVariables(environment_.get(), /*option_variables_fuse=*/false, /*is_packaged=*/false);
  EXPECT_FALSE(environment_->HasVar(kRuntimeOptionsVariable));
  EXPECT_FALSE(environment_->HasVar(kExtraCertificatesVariable));
  EXPECT_EQ(log.messages().size(), 2u);
}

TEST_F(OptionVariablesTest, WithTheFuseTheOptionsAreFilteredInPlace) {
  environment_->SetVar(kRuntimeOptionsVariable, "--trace-warnings --use-openssl-ca");
  environment_->SetVar(kExtraCertificatesVariable, "/tmp/extra.pem");
  LogCapture log;
  // Same kind of input as above but with the fuse on: only the refused option is cut out, and the
  // certificates variable is left alone.
  SanitizeRuntimeOptionVariables(environment_.get(), /*option_variables_fuse=*/true, /*is_packaged=*/false);
  std::string value;
  ASSERT_TRUE(environment_->GetVar(kRuntimeOptionsVariable, &value));
  // The space that separated the two options stays, as in the filter table, so the value ends in a
  // blank.
  EXPECT_EQ(value, "--trace-warnings ");
  ASSERT_TRUE(environment_->GetVar(kExtraCertificatesVariable, &value));
  EXPECT_EQ(value, "/tmp/extra.pem");
}

// Pins the flags as plain numbers, so that a change to any bit in the production code fails here
// and has to be made on purpose.
TEST(ScriptRuntimeOptionsTest, FlagsPerKind) {
  namespace process_flags = node::ProcessInitializationFlags;
  // The process isolate exists before the initialisation: the runtime must leave signals alone in every kind
  // (kNoDefaultSignalHandling, 32), which renderers' 8417 has anyway.
  EXPECT_EQ(ProcessInitializationFlagsFor(ScriptRuntimeKind::kBrowser, true), 193u | 32u);
  EXPECT_EQ(ProcessInitializationFlagsFor(ScriptRuntimeKind::kPrivateLoop, true), 193u | 32u);
  EXPECT_EQ(ProcessInitializationFlagsFor(ScriptRuntimeKind::kRenderer, true), 8417u);
  EXPECT_EQ(ProcessInitializationFlagsFor(ScriptRuntimeKind::kUtility, true), 192u | 32u);
  for (ScriptRuntimeKind kind : {ScriptRuntimeKind::kBrowser, ScriptRuntimeKind::kRenderer, ScriptRuntimeKind::kUtility,
                                 ScriptRuntimeKind::kPrivateLoop}) {
    // Without the fuse the runtime also ignores its options variable itself.
    EXPECT_EQ(ProcessInitializationFlagsFor(kind, false),
              ProcessInitializationFlagsFor(kind, true) | process_flags::kDisableNodeOptionsEnv);
    // Adding instead of or-ing is the stricter check: it holds only if the fuse changes the value
    // by exactly 1024. Here 161 becomes 1185 and 937 becomes 1961.
    EXPECT_EQ(EnvironmentFlagsFor(kind, false), EnvironmentFlagsFor(kind, true) + 1024);
  }
  // The main and utility processes keep the runtime's module loader (its import() handling).
  EXPECT_EQ(EnvironmentFlagsFor(ScriptRuntimeKind::kBrowser, true), 161u);
  EXPECT_EQ(EnvironmentFlagsFor(ScriptRuntimeKind::kUtility, true), 161u);
  // 937 is 161 + 776, so these two kinds have all the bits of the main and utility processes plus
  // 512, 256 and 8.
  EXPECT_EQ(EnvironmentFlagsFor(ScriptRuntimeKind::kRenderer, true), 937u);
  EXPECT_EQ(EnvironmentFlagsFor(ScriptRuntimeKind::kPrivateLoop, true), 937u);
}

// The names are more than labels: they form the init script ids, such as
// kestrane/js2c/utility_init, and process.type. The private-loop kind is called "worker", so its
// name cannot be derived from the enumerator.
TEST(ScriptRuntimeOptionsTest, TypeNames) {
  EXPECT_EQ(EnvironmentTypeName(ScriptRuntimeKind::kBrowser), "browser");
  EXPECT_EQ(EnvironmentTypeName(ScriptRuntimeKind::kRenderer), "renderer");
  EXPECT_EQ(EnvironmentTypeName(ScriptRuntimeKind::kUtility), "utility");
  EXPECT_EQ(EnvironmentTypeName(ScriptRuntimeKind::kPrivateLoop), "worker");
  // The cast makes a value outside the four kinds above. It must give an empty name and not fall
  // through to one of theirs.
  EXPECT_THAT(EnvironmentTypeName(static_cast<ScriptRuntimeKind>(7)), IsEmpty());
}

}  // namespace
}  // namespace runtime
