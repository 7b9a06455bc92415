#include "engine/content/common/frame_settings_transfer.h"

#include <gtest/gtest.h>

namespace content {
namespace {

// Each byte the runtime's renderer reads arrives alone in its own field; the others stay off.
TEST(FrameSettingsTransferTest, EachSettingCrossesIntoItsOwnField) {
  const struct {
    bool WebPreferences::*preference;
    bool web::FrameSettings::*setting;
  } kCases[] = {
      {&WebPreferences::context_isolation, &web::FrameSettings::context_isolation},
      {&WebPreferences::is_webview, &web::FrameSettings::is_web_view},
      {&WebPreferences::embedder_window_hidden, &web::FrameSettings::embedder_window_hidden},
      {&WebPreferences::script_runtime_in_page, &web::FrameSettings::script_runtime_in_page},
      {&WebPreferences::script_runtime_in_sub_frames, &web::FrameSettings::script_runtime_in_sub_frames},
      {&WebPreferences::embedded_view_element, &web::FrameSettings::embedded_view_element},
  };
  for (const auto& test_case : kCases) {
    WebPreferences preferences;
    preferences.*test_case.preference = true;
    const web::FrameSettings settings = FrameSettingsFromJson(FrameSettingsToJson(preferences));
    for (const auto& other : kCases) {
      EXPECT_EQ(settings.*other.setting, other.setting == test_case.setting) << FrameSettingsToJson(preferences);
    }
  }
}

TEST(FrameSettingsTransferTest, TextThatIsNoObjectOfBooleansReadsAsEverythingOff) {
  for (const char* json : {"", "[]", "not json", R"({"contextIsolation": 1})", R"({"contextIsolation": "true"})"}) {
    EXPECT_FALSE(FrameSettingsFromJson(json).context_isolation) << json;
  }
  EXPECT_TRUE(FrameSettingsFromJson(R"({"contextIsolation": true})").context_isolation);
}

}  // namespace
}  // namespace content
