/*
 * Checks the crash reporter client: where dumps go, which annotations a report carries and which
 * process types are reported. The tests share one client through Get(), and the dump location
 * depends on an environment variable and a path override, both process-wide. State set by one test
 * would therefore reach the next, so the fixture and the annotations test clear what they set.
 */
#include "src/runtime/crash_reporter_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/crash/crash_reporter_client.h"

namespace runtime {
namespace {

class CrashReporterClientTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv(kCrashDumpDirectoryVariable);
    base::PathService::RemoveOverrideForTesting(kCrashDumpsPathKey);
  }
};

TEST_F(CrashReporterClientTest, TheDumpDirectoryVariableMovesTheDumpLocation) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  // The variable has to be in place before Create(), which acts on it.
  setenv(kCrashDumpDirectoryVariable, dir.GetPath().value().c_str(), 1);
  CrashReporterClient::Create();
  EXPECT_EQ(crash::GetCrashReporterClient(), CrashReporterClient::Get());

  base::FilePath location;
  ASSERT_TRUE(CrashReporterClient::Get()->GetCrashDumpLocation(&location));
  EXPECT_EQ(location, dir.GetPath());
}

TEST_F(CrashReporterClientTest, AnEmptyVariableChangesNothing) {
  // Without an override from elsewhere, a resolved location could only come from the empty
  // variable being taken as a path.
  base::PathService::RemoveOverrideForTesting(kCrashDumpsPathKey);
  setenv(kCrashDumpDirectoryVariable, "", 1);
  CrashReporterClient::Create();
  // Nothing else answers the key in this test program, so it stays unresolved and the answer untouched.
  base::FilePath location("/untouched");
  EXPECT_FALSE(CrashReporterClient::Get()->GetCrashDumpLocation(&location));
  EXPECT_EQ(location.value(), "/untouched");
}

TEST_F(CrashReporterClientTest, ProductAndVersionWinOverGlobalAnnotations) {
  CrashReporterClient* client = CrashReporterClient::Get();
  std::u16string product_name;
  std::u16string version;
  client->GetProductNameAndVersion(&product_name, &version);
  EXPECT_EQ(product_name, u"Kestrane");
  EXPECT_FALSE(version.empty());

  // Two of these names clash with the client's own: prod and ver must come out with the client's
  // values, while channel passes through unchanged.
  client->SetGlobalAnnotations({{"prod", "Other"}, {"ver", "0"}, {"channel", "beta"}});
  std::map<std::string, std::string> annotations;
  client->GetProcessAnnotations(&annotations);
  // The version is narrowed from UTF-16 one unit at a time, which keeps the text intact only for
  // ASCII.
  EXPECT_EQ(annotations,
            (std::map<std::string, std::string>{
                {"channel", "beta"}, {"prod", "Kestrane"}, {"ver", std::string(version.begin(), version.end())}}));
  // The client outlives this test, so its annotations are emptied again.
  client->SetGlobalAnnotations({});
}

TEST_F(CrashReporterClientTest, ReportsCrashesOfTheEngineChildrenAndTheScriptRuntime) {
  CrashReporterClient* client = CrashReporterClient::Get();
  for (const char* type : {"renderer", "utility", "gpu-process", "ppapi", "zygote", "node"}) {
    EXPECT_TRUE(client->EnableCrashReportingForProcess(type)) << type;
  }
  // The match is exact and case-sensitive: Renderer and nodejs are refused although renderer and
  // node are accepted. An empty type is refused as well.
  for (const char* type : {"", "crash-handler", "relauncher", "Renderer", "nodejs"}) {
    EXPECT_FALSE(client->EnableCrashReportingForProcess(type)) << type;
  }
}

}  // namespace
}  // namespace runtime
