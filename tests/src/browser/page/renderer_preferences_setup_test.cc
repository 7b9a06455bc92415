// The system's part of every page's renderer preferences: languages, text rendering and the caret.

#include "src/browser/page/renderer_preferences_setup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/content/common/renderer_preferences.h"
#include "engine/ui/gfx/font_render_params.h"
#include "engine/win/caret_test_controls.h"
#include "tests/support/scoped_environment_variable.h"

namespace browser {
namespace {

// Checks how the system's settings reach RendererPreferences. BuildAcceptLanguages is tested
// alone, as a joining of the locale with a list of preferred languages, while
// ApplySystemRendererPreferences runs against a caret state and environment variables that the
// tests set first. Text rendering is compared with a font query of the test's own.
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

TEST(RendererPreferencesSetupTest, TheCaretBlinksAtTheSystemsTimeOrNotAtAll) {
  struct Case {
    // A plain function pointer, so the lambdas below can capture nothing; they change state that
    // the whole process shares.
    void (*set_up)();
    int interval_ms;
  } cases[] = {
      {[] { win::CaretTestControls::Reset(); }, 530},
      {[] { win::CaretTestControls::SetBlinkTime(1200); }, 1200},
      {[] { win::CaretTestControls::SetBlinkInfinite(); }, 0},
      // A failed query leaves what was there.
      {[] { win::CaretTestControls::SetBlinkQueryFails(); }, 7},
  };
  for (const Case& c : cases) {
    c.set_up();
    content::RendererPreferences prefs;
    // No case but the failing query expects 7, so a field left unwritten cannot be mistaken for a
    // result.
    prefs.caret_blink_interval_ms = 7;
    ApplySystemRendererPreferences("en-US", &prefs);
    EXPECT_EQ(prefs.caret_blink_interval_ms, c.interval_ms);
  }
  // Without this the failing query of the last case would stay in force for later tests.
  win::CaretTestControls::Reset();
}

TEST(RendererPreferencesSetupTest, LanguagesAndTextRenderingComeFromTheSystem) {
  testing_support::ScopedEnvironmentVariable language("LANGUAGE", "fr:de");
  testing_support::ScopedEnvironmentVariable lc_all("LC_ALL", std::nullopt);
  testing_support::ScopedEnvironmentVariable lc_messages("LC_MESSAGES", std::nullopt);
  testing_support::ScopedEnvironmentVariable lang("LANG", "de_DE.UTF-8");
  content::RendererPreferences prefs;
  ApplySystemRendererPreferences("de-DE", &prefs);
  // The colon list follows the locale in its own order. "de" stays because only an entry equal to
  // "de-DE" would be a repetition.
  EXPECT_EQ(prefs.accept_languages, "de-DE,fr,de");

  // Asked for here because the values differ from machine to machine.
  const gfx::FontRenderParams system = gfx::QuerySystemFontRenderParams();
  EXPECT_EQ(prefs.should_antialias_text, system.antialiasing);
  // The style counts only while hinting is on; otherwise 0 is expected, whatever style the system
  // reports.
  EXPECT_EQ(prefs.hinting, system.hinting ? static_cast<int>(system.hint_style) : 0);
  EXPECT_EQ(prefs.use_autohinter, system.autohinter);
  EXPECT_EQ(prefs.use_bitmaps, system.embedded_bitmaps);
  EXPECT_EQ(prefs.subpixel_rendering, static_cast<int>(system.subpixel_order));
}

}  // namespace
}  // namespace browser
