// The system's part of every page's renderer preferences: languages, text rendering and the caret.

#include "src/browser/contents/renderer_preferences_setup.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/content/common/renderer_preferences.h"
#include "engine/ui/gfx/font_render_params.h"
#include "engine/win/caret_test_controls.h"
#include "tests/support/scoped_environment_variable.h"

namespace contents {
namespace {

// The locale leads, the preferred languages follow in their own order, and a repeat of the locale
// is dropped: "de" with fr, de, en-GB gives "de,fr,en-GB". Whole tags are compared, so de-AT stays
// beside de.
TEST(RendererPreferencesSetupTest, AcceptLanguagesPutTheApplicationLocaleFirstOnce) {
  struct Case {
    const char* locale;
    std::vector<std::string> preferred;
    const char* expected;
  } cases[] = {
      {"en-US", {}, "en-US"},
      {"en-US", {"en-US"}, "en-US"},
      {"de", {"fr", "de", "en-GB"}, "de,fr,en-GB"},
      {"de", {"de-AT"}, "de,de-AT"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildAcceptLanguages(c.locale, c.preferred), c.expected) << c.locale;
}

// Milliseconds from the system become microseconds, so 1200 gives 1200000. A caret that never
// blinks is an interval of 0, which differs from a failed query, where the field stays unset.
TEST(RendererPreferencesSetupTest, TheCaretBlinksInMicrosecondsOrNotAtAll) {
  struct Case {
    void (*set_up)();
    std::optional<int64_t> interval_microseconds;
  } cases[] = {
      {[] { win::CaretTestControls::Reset(); }, 530000},
      {[] { win::CaretTestControls::SetBlinkTime(1200); }, 1200000},
      {[] { win::CaretTestControls::SetBlinkInfinite(); }, 0},
      {[] { win::CaretTestControls::SetBlinkQueryFails(); }, std::nullopt},
  };
  for (const Case& c : cases) {
    c.set_up();
    content::RendererPreferences prefs;
    ApplySystemRendererPreferences("en-US", &prefs);
    // Must stop the test on a mismatch, because the next line reads the interval through the
    // optional.
    ASSERT_EQ(prefs.caret_blink_interval.has_value(), c.interval_microseconds.has_value());
    if (c.interval_microseconds) EXPECT_EQ(prefs.caret_blink_interval->InMicroseconds(), *c.interval_microseconds);
  }
  win::CaretTestControls::Reset();

  // A failed query leaves what was there.
  win::CaretTestControls::SetBlinkQueryFails();
  // Seven milliseconds matches neither the 530 after a reset nor the 1200 set above, so it can
  // only remain if the field was not written.
  content::RendererPreferences prefs;
  prefs.caret_blink_interval = base::TimeDelta::FromMilliseconds(7);
  ApplySystemRendererPreferences("en-US", &prefs);
  EXPECT_EQ(prefs.caret_blink_interval, base::TimeDelta::FromMilliseconds(7));
  // The controls outlive this test, so a query left failing would affect later ones.
  win::CaretTestControls::Reset();
}

TEST(RendererPreferencesSetupTest, LanguagesAndTextRenderingComeFromTheSystem) {
  // LANGUAGE holds a list separated by colons, whose order is kept behind the application locale:
  // fr:de with de-DE gives "de-DE,fr,de". The other variables are fixed too, so the settings of
  // the machine running the test play no part.
  testing_support::ScopedEnvironmentVariable language("LANGUAGE", "fr:de");
  testing_support::ScopedEnvironmentVariable lc_all("LC_ALL", std::nullopt);
  testing_support::ScopedEnvironmentVariable lc_messages("LC_MESSAGES", std::nullopt);
  testing_support::ScopedEnvironmentVariable lang("LANG", "de_DE.UTF-8");
  content::RendererPreferences prefs;
  ApplySystemRendererPreferences("de-DE", &prefs);
  EXPECT_EQ(prefs.accept_languages, "de-DE,fr,de");

  // The expected values are queried from the system because they differ between machines; fixed
  // ones would hold only on some.
  const gfx::FontRenderParams system = gfx::QuerySystemFontRenderParams();
  EXPECT_EQ(prefs.font_render_params.antialiasing, system.antialiasing);
  EXPECT_EQ(prefs.font_render_params.hinting, system.hinting);
  EXPECT_EQ(prefs.font_render_params.autohinter, system.autohinter);
  EXPECT_EQ(prefs.font_render_params.embedded_bitmaps, system.embedded_bitmaps);
  EXPECT_EQ(prefs.font_render_params.hint_style, system.hint_style);
  EXPECT_EQ(prefs.font_render_params.subpixel_order, system.subpixel_order);
}

}  // namespace
}  // namespace contents
