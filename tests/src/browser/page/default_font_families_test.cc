// The default font families of pages: built once per process, copied into every engine settings record
// before the page's own families.

#include "src/browser/page/default_font_families.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/content/common/renderer_preferences.h"
#include "engine/content/common/web_preferences.h"
#include "src/browser/page/page_preferences.h"
#include "tests/support/binding_test_fixture.h"

namespace browser {
namespace {

using content::ScriptFontFamilyMap;
using content::WebPreferences;

// Checks how default fonts get into a settings record and how they combine with fonts already
// there and with a page's own option. ApplyDefaultFontFamilies writes per-script entries into five
// family maps, whose sizes this helper adds up. The tests compare whole maps, so a stray change to
// another script or family shows. A page's override has to come after the defaults.
size_t DefaultEntryCount(const WebPreferences& prefs) {
  return prefs.standard_font_family_map.size() + prefs.serif_font_family_map.size() +
         prefs.sans_serif_font_family_map.size() + prefs.fixed_font_family_map.size() +
         prefs.cursive_font_family_map.size();
}

TEST(DefaultFontFamiliesTest, FiveFamiliesHoldTheThirtyFiveDefaultsBuiltOnce) {
  WebPreferences prefs;
  ApplyDefaultFontFamilies(&prefs);
  EXPECT_EQ(DefaultEntryCount(prefs), 35u);
  for (const ScriptFontFamilyMap* map :
       {&prefs.standard_font_family_map, &prefs.serif_font_family_map, &prefs.sans_serif_font_family_map,
        &prefs.fixed_font_family_map, &prefs.cursive_font_family_map}) {
    // Five maps of seven make the 35. Checking each one keeps a surplus in one map from hiding a
    // gap in another.
    EXPECT_EQ(map->size(), 7u);
    for (const auto& [script, font] : *map) EXPECT_FALSE(font.empty()) << script;
  }
  EXPECT_EQ(prefs.sans_serif_font_family_map.at("Zyyy"), u"DejaVu Sans");
  EXPECT_EQ(prefs.fixed_font_family_map.at("Hans"), u"Noto Sans Mono CJK SC");
  EXPECT_TRUE(prefs.fantasy_font_family_map.empty());
  EXPECT_TRUE(prefs.math_font_family_map.empty());

  // With the call above this makes 101 applications, yet the build count stays 1: later calls copy
  // the finished maps.
  for (int i = 0; i < 100; ++i) {
    WebPreferences more;
    ApplyDefaultFontFamilies(&more);
    EXPECT_EQ(more.serif_font_family_map, prefs.serif_font_family_map);
  }
  EXPECT_EQ(DefaultFontFamiliesBuildCountForTesting(), 1);
}

TEST(DefaultFontFamiliesTest, TheDefaultsReplaceTheirScriptsAndKeepTheOthers) {
  WebPreferences prefs;
  // One script that the defaults cover and one they do not: entries are merged by key, so the
  // first is replaced and the second survives.
  prefs.serif_font_family_map["Zyyy"] = u"Old Serif";
  prefs.serif_font_family_map["Thai"] = u"Thai Serif";
  ApplyDefaultFontFamilies(&prefs);
  EXPECT_EQ(prefs.serif_font_family_map.at("Zyyy"), u"DejaVu Serif");
  EXPECT_EQ(prefs.serif_font_family_map.at("Thai"), u"Thai Serif");
}

// Needs the binding fixture because the page's options are read from a script object.
class PageFontFamiliesTest : public testing_support::BindingTest {};

TEST_F(PageFontFamiliesTest, APageFontOptionChangesOnlyItsFamiliesOfTheCommonScript) {
  v8::Local<v8::Value> options = Run("({defaultFontFamily: {serif: 'Page Serif'}})").ToLocalChecked();
  PagePreferences preferences(nullptr, binding::Dictionary(isolate(), options.As<v8::Object>()));
  // A second record without the page's option serves as the baseline for the comparisons.
  WebPreferences defaults;
  ApplyDefaultFontFamilies(&defaults);
  WebPreferences prefs;
  content::RendererPreferences renderer_prefs;
  // In the browser client's order: the defaults, then the page.
  ApplyDefaultFontFamilies(&prefs);
  // In the opposite order the defaults would write their own serif font over the page's.
  preferences.OverrideWebkitPrefs(&prefs, &renderer_prefs);

  // The expected map is the default one with a single entry changed, so the other six scripts must
  // keep their fonts.
  ScriptFontFamilyMap serif = defaults.serif_font_family_map;
  serif["Zyyy"] = u"Page Serif";
  EXPECT_EQ(prefs.serif_font_family_map, serif);
  EXPECT_EQ(prefs.standard_font_family_map, defaults.standard_font_family_map);
  EXPECT_EQ(prefs.sans_serif_font_family_map, defaults.sans_serif_font_family_map);
  EXPECT_EQ(prefs.fixed_font_family_map, defaults.fixed_font_family_map);
  EXPECT_EQ(prefs.cursive_font_family_map, defaults.cursive_font_family_map);
}

}  // namespace
}  // namespace browser
