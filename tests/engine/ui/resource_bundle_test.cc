/*
 * Drives the shared ResourceBundle against a temporary assets directory: which locale gets loaded,
 * how its strings layer over the built-in ones, and which data pack answers for a scale. A test
 * writes the packs it needs, initialises the shared instance and reads from it; the fixture cleans
 * up. Initialising again without a cleanup in between ends the process.
 */
#include "engine/ui/resource_bundle.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/ui/builtin_strings.h"

namespace ui {
namespace {

class ResourceBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(assets_.CreateUniqueTempDir());
    // Must precede initialisation, so that locale packs are looked up in the temporary directory.
    ASSERT_TRUE(base::PathService::Override(base::DIR_ASSETS, assets_.GetPath()));
    ASSERT_TRUE(base::CreateDirectory(assets_.GetPath().Append(kLocalesDirectoryName)));
  }
  void TearDown() override {
    // Without this the next test could not initialise the bundle again.
    ResourceBundle::CleanupSharedInstance();
    base::PathService::RemoveOverrideForTesting(base::DIR_ASSETS);
  }

  void WriteLocalePack(const std::string& locale, const std::string& text) {
    ASSERT_TRUE(base::WriteFile(assets_.GetPath().Append(kLocalesDirectoryName).Append(locale + ".json"), text));
  }
  // Checks with EXPECT_TRUE because a gtest ASSERT returns without a value, which does not compile
  // in a function that returns a path.
  base::FilePath WriteAssetFile(const std::string& name, const std::string& text) {
    base::FilePath path = assets_.GetPath().Append(name);
    EXPECT_TRUE(base::WriteFile(path, text));
    return path;
  }

  base::ScopedTempDir assets_;
};

TEST_F(ResourceBundleTest, LoadsTheFirstAvailableLocale) {
  WriteLocalePack("fr", R"({"strings": {"1": "bonjour"}})");
  WriteLocalePack("pt-BR", R"({"strings": {"1": "ol\u00e1"}})");
  WriteLocalePack("de", "broken");
  struct Case {
    const char* asked;
    const char* loaded;
  };
  const Case kCases[] = {
      {"fr", "fr"},
      {"fr-CA", "fr"},     // the language alone when the region has no pack
      {"pt_BR", "pt-BR"},  // POSIX spelling
      {"pt-PT", "en-US"},  // no "pt" pack: the built-in locale
      {"de", "en-US"},     // a pack that does not parse is not used
      {"xx", "en-US"},
      {"../fr", "en-US"},  // never a path
      {"locales/fr", "en-US"},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.asked);
    EXPECT_EQ(ResourceBundle::InitSharedInstanceWithLocale(test_case.asked), test_case.loaded);
    EXPECT_EQ(ResourceBundle::GetSharedInstance().loaded_locale(), test_case.loaded);
    // Needed inside the loop: the next row initialises again, which stops the process while an
    // instance exists.
    ResourceBundle::CleanupSharedInstance();
  }
}

TEST_F(ResourceBundleTest, LocaleStringsReplaceBuiltInOnes) {
  WriteLocalePack("ja", R"({"strings": {"400": "125", "2": "\u3053\u3093"}})");
  ResourceBundle::InitSharedInstanceWithLocale("ja");
  const ResourceBundle& bundle = ResourceBundle::GetSharedInstance();
  EXPECT_EQ(bundle.GetLocalizedString(kUiFontScalePercentMessageId), u"125");
  EXPECT_EQ(bundle.GetLocalizedString(2), u"\u3053\u3093");
  EXPECT_EQ(bundle.GetLocalizedString(3), u"") << "an unknown id reads as empty";
}

TEST_F(ResourceBundleTest, BuiltInLocaleHasTheFontScale) {
  EXPECT_EQ(ResourceBundle::InitSharedInstanceWithLocale("en-US"), kBuiltinLocale);
  std::u16string scale = ResourceBundle::GetSharedInstance().GetLocalizedString(kUiFontScalePercentMessageId);
  EXPECT_EQ(scale, u"100");
}

TEST_F(ResourceBundleTest, DataComesFromThePackOfTheScaleThenTheScaleIndependentOne) {
  ResourceBundle::InitSharedInstanceWithLocale("en-US");
  ResourceBundle& bundle = ResourceBundle::GetSharedInstance();
  bundle.AddDataPackFromPath(WriteAssetFile("common.json", R"({"data": {"1": "common one", "2": "common two"}})"),
                             kScaleFactorNone);
  bundle.AddDataPackFromPath(WriteAssetFile("double.json", R"({"data": {"1": "double one"}})"), k200Percent);
  // This file was never written; the lookups below still work, so a missing pack is tolerated.
  bundle.AddDataPackFromPath(assets_.GetPath().Append("missing.json"), kScaleFactorNone);

  // Id 1 at 200% comes from double.json. No pack was added for 100%, so common.json answers there,
  // as it does for id 2, which double.json lacks.
  EXPECT_EQ(bundle.GetRawDataResourceForScale(1, k200Percent), "double one");
  EXPECT_EQ(bundle.GetRawDataResourceForScale(1, k100Percent), "common one");
  EXPECT_EQ(bundle.GetRawDataResourceForScale(2, k200Percent), "common two");
  EXPECT_EQ(bundle.GetRawDataResourceForScale(3, k200Percent), "");
  ASSERT_TRUE(bundle.LoadDataResourceBytes(2));
  EXPECT_EQ(bundle.LoadDataResourceBytes(2)->as_string_view(), "common two");
  EXPECT_FALSE(bundle.LoadDataResourceBytes(3));

  // The bytes need not be a real PNG: the plain text of id 2 gives a non-empty image that hands
  // the same bytes back.
  EXPECT_FALSE(bundle.GetImageNamed(2).IsEmpty());
  EXPECT_EQ(bundle.GetImageNamed(2).As1xPNGBytes()->as_string_view(), "common two");
  EXPECT_TRUE(bundle.GetImageNamed(3).IsEmpty());
}

TEST_F(ResourceBundleTest, InitialisingTwiceStopsTheProcess) {
  ResourceBundle::InitSharedInstanceWithLocale("en-US");
  // The statement runs in a child process, so the instance made above survives here and TearDown
  // cleans it up.
  EXPECT_DEATH(ResourceBundle::InitSharedInstanceWithLocale("en-US"), "initialised twice");
}

}  // namespace
}  // namespace ui
