/*
 * Checks how a theme combines its own source setting with the system's colours, and when its
 * observers hear of a change. The UI and web themes are shared instances that outlive a test, so
 * the fixture resets them on both sides. A system change reaches both themes, while a source set
 * on one stays with that one.
 */
#include "engine/ui/native_theme/native_theme.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/native_theme/native_theme_test_controls.h"

namespace ui {
namespace {

class CountingObserver : public NativeThemeObserver {
 public:
  // Records the sender instead of a bare count, so a test can check which theme notified and in
  // what order.
  void OnNativeThemeUpdated(NativeTheme* observed_theme) override { themes.push_back(observed_theme); }
  std::vector<NativeTheme*> themes;
};

class NativeThemeTest : public testing::Test {
 protected:
  void SetUp() override { NativeThemeTestControls::Reset(); }
  void TearDown() override {
    // observer_ dies with the fixture, so both themes must drop it first, even after a test that
    // never added it.
    NativeTheme::GetInstanceForNativeUi()->RemoveObserver(&observer_);
    NativeTheme::GetInstanceForWeb()->RemoveObserver(&observer_);
    NativeThemeTestControls::Reset();
  }

  CountingObserver observer_;
};

TEST_F(NativeThemeTest, TheSourceDecidesTheDarkAnswerAndAnyOtherValueReadsAsTheSystem) {
  NativeTheme* theme = NativeTheme::GetInstanceForNativeUi();
  struct Case {
    int32_t source;
    bool system_dark;
    bool dark;
  };
  // 0 follows the system, 1 forces dark and 2 forces light; 3 and -1 are out of range and follow
  // the system.
  const Case cases[] = {{0, false, false}, {0, true, true},   {1, false, true}, {1, true, true},
                        {2, true, false},  {2, false, false}, {3, true, true},  {-1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source << ", system dark " << c.system_dark);
    NativeThemeTestControls::Reset();
    NativeThemeTestControls::ChangeSystemTheme({.dark_colors = c.system_dark});
    NativeThemeTestControls::SetRawThemeSource(theme, c.source);
    EXPECT_EQ(theme->ShouldUseDarkColors(), c.dark);
  }
}

TEST_F(NativeThemeTest, ASystemChangeTellsEachThemeOnceAndNoChangeTellsNobody) {
  NativeTheme* ui_theme = NativeTheme::GetInstanceForNativeUi();
  NativeTheme* web_theme = NativeTheme::GetInstanceForWeb();
  ui_theme->AddObserver(&observer_);
  web_theme->AddObserver(&observer_);
  NativeThemeTestControls::ChangeSystemTheme({.contrast = NativeTheme::PreferredContrast::kMore});
  EXPECT_EQ(observer_.themes, (std::vector<NativeTheme*>{ui_theme, web_theme}));
  EXPECT_EQ(web_theme->GetPreferredContrast(), NativeTheme::PreferredContrast::kMore);
  // The contrast is already kMore, so this repeats the current state and the count stays at two.
  NativeThemeTestControls::ChangeSystemTheme(
      {.contrast = NativeTheme::PreferredContrast::kMore, .inverted_colors = false});
  EXPECT_EQ(observer_.themes.size(), 2u);
  // A source is the theme's own: setting it tells nobody by itself.
  ui_theme->set_theme_source(NativeTheme::ThemeSource::kForcedDark);
  EXPECT_EQ(observer_.themes.size(), 2u);
  EXPECT_FALSE(web_theme->ShouldUseDarkColors());
}

}  // namespace
}  // namespace ui
