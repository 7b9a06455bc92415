/*
 * Checks the URL schemes and plugins that the client reports to the content layer.
 * AddRuntimeSchemes is called directly with chosen switches and flags, which covers the parsing
 * and the order within each list. How the process type decides whether the switches are read can
 * only be seen in a real process of that type, so one test starts children that print their lists
 * and searches their output.
 */
#include "src/app/content_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/process/command_line.h"
#include "engine/content/common/url_constants.h"
#include "src/runtime/scheme_privilege_switches.h"
#include "tests/support/process_type_test_support.h"

namespace app {
namespace {

using Schemes = std::vector<std::string>;

// The six lists this client writes, by name, for messages.
std::vector<std::pair<const char*, const Schemes*>> WrittenLists(const content::ContentSchemes& schemes) {
  // Holds pointers into the argument, so the result must not outlive the schemes it was made from.
  return {{"standard", &schemes.standard_schemes}, {"savable", &schemes.savable_schemes},
          {"secure", &schemes.secure_schemes},     {"service worker", &schemes.service_worker_schemes},
          {"cors", &schemes.cors_enabled_schemes}, {"csp bypass", &schemes.csp_bypassing_schemes}};
}

// The first element stands for the program, so the switches start at the second, as in a real
// argv.
base::CommandLine CommandLineWith(const std::vector<std::string>& switches) {
  std::vector<std::string> argv = {"kestrane"};
  argv.insert(argv.end(), switches.begin(), switches.end());
  return base::CommandLine(argv);
}

// The values are deliberately untidy: "app, docs ,," must come out as app and docs, ",api" as api
// alone, and the blank value as nothing.
const std::vector<std::string> kPrivilegeSwitches = {
    std::string("--") + runtime::kStandardSchemesSwitch + "=app, docs ,,",
    std::string("--") + runtime::kTrustworthySchemesSwitch + "= app",
    std::string("--") + runtime::kWorkerSchemesSwitch + "=docs,",
    std::string("--") + runtime::kCorsSchemesSwitch + "=,api",
    std::string("--") + runtime::kCspExemptSchemesSwitch + "=  ",
    // Written by the main process too, but not this client's to read.
    std::string("--") + runtime::kFetchSchemesSwitch + "=fetchy",
};

TEST(ContentClientSchemes, ListsByProcessAndFuse) {
  // This scheme is expected at the end of all six lists, whatever the switches and the fuse say.
  const std::string entry = content::kExtensionScheme;
  struct Case {
    const char* description;
    bool read_switches;
    bool file_fuse;
    Schemes standard, savable, secure, service_worker, cors, csp;
  };
  // The vectors are compared in order. The fuse affects only the service worker list, where "file"
  // stands between the switches' schemes and the entry scheme: docs, file, entry with the fuse on,
  // and docs, entry with it off.
  const Case kCases[] = {
      {"utility process: the switches' schemes trimmed, without empty pieces, then the entry scheme",
       true,
       true,
       {"app", "docs", entry},
       {entry},
       {"app", entry},
       {"docs", "file", entry},
       {"api", entry},
       {entry}},
      {"another process type ignores the switches",
       false,
       true,
       {entry},
       {entry},
       {entry},
       {"file", entry},
       {entry},
       {entry}},
      {"file-scheme fuse off",
       true,
       false,
       {"app", "docs", entry},
       {entry},
       {"app", entry},
       {"docs", entry},
       {"api", entry},
       {entry}},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.description);
    // A fresh object for each case, since AddRuntimeSchemes appends and would otherwise pile up
    // the schemes of earlier cases.
    content::ContentSchemes schemes;
    AddRuntimeSchemes(CommandLineWith(kPrivilegeSwitches), test_case.read_switches, test_case.file_fuse, &schemes);
    EXPECT_EQ(schemes.standard_schemes, test_case.standard);
    EXPECT_EQ(schemes.savable_schemes, test_case.savable);
    EXPECT_EQ(schemes.secure_schemes, test_case.secure);
    EXPECT_EQ(schemes.service_worker_schemes, test_case.service_worker);
    EXPECT_EQ(schemes.cors_enabled_schemes, test_case.cors);
    EXPECT_EQ(schemes.csp_bypassing_schemes, test_case.csp);
    // The client must leave these three lists alone.
    EXPECT_TRUE(schemes.referrer_schemes.empty() && schemes.local_schemes.empty() && schemes.no_access_schemes.empty());
  }
}

TEST(ContentClientSchemes, AppendsBehindWhatTheListsHold) {
  content::ContentSchemes schemes;
  schemes.standard_schemes = {"engine-own"};
  AddRuntimeSchemes(CommandLineWith({std::string("--") + runtime::kStandardSchemesSwitch + "=app"}),
                    /*read_privilege_switches=*/true, /*file_scheme_privileges=*/false, &schemes);
  // Schemes already in a list keep their place at the front; the switch's come next and the entry
  // scheme last.
  EXPECT_EQ(schemes.standard_schemes, (Schemes{"engine-own", "app", content::kExtensionScheme}));
}

// Runs in the children started below: the lists the client gives in this process.
TEST(ContentClientInChild, Report) {
  // In an ordinary run of the whole test program this switch is absent and the test skips itself;
  // only the parent test below passes it.
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch("report-schemes")) {
    GTEST_SKIP() << "runs in the children of ContentClient.ReadsTheSwitchesOnlyInUtilityProcesses";
  }
  content::ContentSchemes schemes;
  ContentClient().AddAdditionalSchemes(&schemes);
  for (const auto& [name, list] : WrittenLists(schemes)) {
    std::string joined;
    // A semicolon follows each scheme, the last one too, so the parent can match a whole line and
    // would notice an extra or missing scheme.
    for (const std::string& scheme : *list) joined += scheme + ";";
    printf("%s: %s\n", name, joined.c_str());
  }
}

TEST(ContentClient, ReadsTheSwitchesOnlyInUtilityProcesses) {
  const std::string entry = content::kExtensionScheme;
  // The empty string stands for the main process, which has no type switch; it is not pushed
  // below, as it would become an empty argument.
  for (const char* type : {"--type=utility", "--type=renderer", ""}) {
    SCOPED_TRACE(type);
    std::vector<std::string> switches = kPrivilegeSwitches;
    if (*type) switches.push_back(type);
    switches.push_back("--report-schemes");
    testing_support::ChildRun run = testing_support::RunTestsInChild("ContentClientInChild.Report", switches);
    ASSERT_TRUE(run.exited_with_zero) << run.output;
    // A skipped test also exits with zero, so the count of passed tests proves that the report
    // really ran.
    ASSERT_EQ(testing_support::PassedTestCount(run.output), 1) << run.output;
    const bool utility = std::string(type) == "--type=utility";
    // All three children get the same privilege switches, yet app and docs may appear only in the
    // utility process; elsewhere the line holds the entry scheme alone.
    EXPECT_NE(run.output.find("standard: " + std::string(utility ? "app;docs;" : "") + entry + ";\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("cors: " + std::string(utility ? "api;" : "") + entry + ";\n"), std::string::npos)
        << run.output;
    // The same for every type, because the switch for this list carries only blanks.
    EXPECT_NE(run.output.find("csp bypass: " + entry + ";\n"), std::string::npos) << run.output;
  }
}

TEST(ContentClient, OneBuiltInPdfViewer) {
  std::vector<content::ContentPluginInfo> plugins;
  ContentClient().AddPlugins(&plugins);
  // ASSERT ends the test here if the list is empty, before plugins[0] would read past its end; the
  // MIME type list below is guarded the same way.
  ASSERT_EQ(plugins.size(), 1u);
  const content::ContentPluginInfo& plugin = plugins[0];
  EXPECT_TRUE(plugin.is_internal);
  EXPECT_TRUE(plugin.is_out_of_process);
  EXPECT_EQ(plugin.name, content::kPdfViewerPluginName);
  EXPECT_EQ(plugin.description.size(), 24u);
  ASSERT_EQ(plugin.mime_types.size(), 1u);
  EXPECT_EQ(plugin.mime_types[0].mime_type.size(), 31u);
  EXPECT_EQ(plugin.mime_types[0].file_extensions, (std::vector<std::string>{"pdf"}));
  EXPECT_EQ(plugin.mime_types[0].description, plugin.description);
}

}  // namespace
}  // namespace app
