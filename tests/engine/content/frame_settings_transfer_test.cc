/*
 * Sends boolean web preferences through JSON text and back into frame settings, checking that no
 * value lands in a neighbour's field. The first test drives the round trip from a table of field
 * pairs and then compares the dictionary made from the result with the JSON that was sent. The
 * other two cover the dark colour flag, which has its own reader, and input that must fall back to
 * off.
 */
#include "engine/content/common/frame_settings_transfer.h"

#include <gtest/gtest.h>

#include "engine/base/values/json_reader.h"

namespace content {
namespace {

// Each byte the runtime's renderer reads arrives alone in its own field; the others stay off.
TEST(FrameSettingsTransferTest, EachSettingCrossesIntoItsOwnField) {
  // Member pointers pair a preference with the setting it must become, so a new boolean is covered
  // by adding one row.
  const struct {
    bool WebPreferences::*preference;
    bool web::FrameSettings::*setting;
  } kCases[] = {
      {&WebPreferences::context_isolation, &web::FrameSettings::context_isolation},
      {&WebPreferences::is_webview, &web::FrameSettings::is_web_view},
      {&WebPreferences::embedder_window_hidden, &web::FrameSettings::embedder_window_hidden},
      {&WebPreferences::offscreen, &web::FrameSettings::offscreen},
      {&WebPreferences::script_runtime_in_page, &web::FrameSettings::script_runtime_in_page},
      {&WebPreferences::script_runtime_in_workers, &web::FrameSettings::script_runtime_in_workers},
      {&WebPreferences::script_runtime_in_sub_frames, &web::FrameSettings::script_runtime_in_sub_frames},
      {&WebPreferences::frame_companion, &web::FrameSettings::frame_companion},
      {&WebPreferences::plugins, &web::FrameSettings::plugins},
      {&WebPreferences::embedder_reserved, &web::FrameSettings::embedder_reserved},
      {&WebPreferences::embedded_view_element, &web::FrameSettings::embedded_view_element},
  };
  for (const auto& test_case : kCases) {
    WebPreferences preferences;
    // Clears the whole table first, because a preference that defaults to on would otherwise show
    // up as a second true value.
    for (const auto& other : kCases) preferences.*other.preference = false;
    preferences.*test_case.preference = true;
    const web::FrameSettings settings = FrameSettingsFromJson(FrameSettingsToJson(preferences));
    for (const auto& other : kCases) {
      // Comparing member pointers gives true for the tested row alone: with offscreen on,
      // settings.offscreen must be true and the other ten false. A swapped pair of keys fails in
      // both rows.
      EXPECT_EQ(settings.*other.setting, other.setting == test_case.setting) << FrameSettingsToJson(preferences);
    }
    // A renderer's dump gives the same boolean keys as the transfer (the fonts and the animation policy are
    // kept as sent, and the colour scheme goes to the frame's layout, not to the frame settings).
    base::Value sent = *base::JSONReader::Read(FrameSettingsToJson(preferences));
    sent.GetDict().Remove("fontFamilies");
    sent.GetDict().Remove("animationPolicy");
    sent.GetDict().Remove("prefersDarkColors");
    EXPECT_EQ(base::Value(FrameSettingsToDict(settings)), sent);
  }
}

TEST(FrameSettingsTransferTest, TheSystemsDarkColoursReachThePagesMedia) {
  WebPreferences preferences;
  // Scheme 0 reads back as dark and 1 as not dark; text that cannot be parsed also counts as not
  // dark.
  preferences.preferred_color_scheme = 0;
  EXPECT_TRUE(PrefersDarkColorsFromJson(FrameSettingsToJson(preferences)));
  preferences.preferred_color_scheme = 1;
  EXPECT_FALSE(PrefersDarkColorsFromJson(FrameSettingsToJson(preferences)));
  EXPECT_FALSE(PrefersDarkColorsFromJson("not json"));
}

TEST(FrameSettingsTransferTest, TextThatIsNoObjectOfBooleansReadsAsEverythingOff) {
  // Neither the number 1 nor the string "true" is converted to a boolean.
  for (const char* json : {"", "[]", "not json", R"({"contextIsolation": 1})", R"({"contextIsolation": "true"})"}) {
    EXPECT_FALSE(FrameSettingsFromJson(json).context_isolation) << json;
  }
  // The same key with a real boolean reads true, so the failures above come from the values and
  // not from the key's spelling.
  EXPECT_TRUE(FrameSettingsFromJson(R"({"contextIsolation": true})").context_isolation);
}

}  // namespace
}  // namespace content
