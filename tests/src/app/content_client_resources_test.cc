/*
 * Checks that strings and data loaded by runtime::LoadResourceBundle reach callers through
 * ContentClient. Each test points the assets directory at a fresh temporary folder, optionally
 * writes packs into it, loads the bundle and only then queries the client.
 */
#include <gtest/gtest.h>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/ui/builtin_strings.h"
#include "engine/ui/resource_bundle.h"
#include "src/app/content_client.h"
#include "src/runtime/resource_bundle_loader.h"

namespace app {
namespace {

class ContentClientResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(assets_.CreateUniqueTempDir());
    ASSERT_TRUE(base::PathService::Override(base::DIR_ASSETS, assets_.GetPath()));
  }
  // The shared bundle and the path override belong to the whole process, so both are undone here
  // to keep them from reaching the next test. The temporary folder itself goes later, with the
  // fixture.
  void TearDown() override {
    ui::ResourceBundle::CleanupSharedInstance();
    base::PathService::RemoveOverrideForTesting(base::DIR_ASSETS);
  }
  base::ScopedTempDir assets_;
};

TEST_F(ContentClientResourcesTest, LoadsTheLocaleAndTheRuntimePackForTheContentClient) {
  ASSERT_TRUE(base::CreateDirectory(assets_.GetPath().Append(ui::kLocalesDirectoryName)));
  ASSERT_TRUE(base::WriteFile(assets_.GetPath().Append(ui::kLocalesDirectoryName).Append("ar.json"),
                              R"({"strings": {"400": "115"}})"));
  ASSERT_TRUE(base::WriteFile(assets_.GetPath().Append(runtime::kResourcePackFileName), R"({"data": {"7": "seven"}})"));

  // No ar-EG file was written, so the regional locale falls back to its language, and the returned
  // name is the locale really loaded.
  EXPECT_EQ(runtime::LoadResourceBundle("ar-EG"), "ar");
  ContentClient client;
  EXPECT_EQ(client.GetLocalizedString(ui::kUiFontScalePercentMessageId), u"115");
  EXPECT_EQ(client.GetDataResource(7, ui::k200Percent), "seven");
  ASSERT_TRUE(client.GetDataResourceBytes(7));
  EXPECT_EQ(client.GetDataResourceBytes(7)->as_string_view(), "seven");
  EXPECT_FALSE(client.GetNativeImageNamed(7).IsEmpty());
  // The pack holds only id 7; an unknown id gives an empty string.
  EXPECT_EQ(client.GetDataResource(8, ui::kScaleFactorNone), "");
}

TEST_F(ContentClientResourcesTest, WithoutPacksTheBuiltInLocaleServes) {
  // With an empty assets folder, loading still succeeds under the built-in locale, whose strings
  // remain available while data lookups come back empty.
  EXPECT_EQ(runtime::LoadResourceBundle("fr"), ui::kBuiltinLocale);
  ContentClient client;
  EXPECT_EQ(client.GetLocalizedString(ui::kUiFontScalePercentMessageId), u"100");
  EXPECT_EQ(client.GetDataResource(7, ui::kScaleFactorNone), "");
  EXPECT_FALSE(client.GetDataResourceBytes(7));
  EXPECT_TRUE(client.GetNativeImageNamed(7).IsEmpty());
}

}  // namespace
}  // namespace app
