/*
 * Writes a page's preferences as a JSON object and reads the booleans back into a frame's
 * settings. One table pairs each key with a member on either side, so a single new row reaches the
 * writer, the reader and the dump. Fonts, animation policy and the dark-colour flag are written
 * outside that table; FrameSettingsFromJson passes over them, and PrefersDarkColorsFromJson parses
 * the same text separately for its one flag.
 */
#include "engine/content/common/frame_settings_transfer.h"

#include <optional>

#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/base/values/values.h"

namespace content {
namespace {

constexpr char kPrefersDarkColorsKey[] = "prefersDarkColors";

// The keys, and the field each fills on either side.
struct SettingKey {
  const char* key;
  bool WebPreferences::*preference;
  bool web::FrameSettings::*setting;
};

constexpr SettingKey kKeys[] = {
    {"contextIsolation", &WebPreferences::context_isolation, &web::FrameSettings::context_isolation},
    {"isWebView", &WebPreferences::is_webview, &web::FrameSettings::is_web_view},
    {"embedderWindowHidden", &WebPreferences::embedder_window_hidden, &web::FrameSettings::embedder_window_hidden},
    {"offscreen", &WebPreferences::offscreen, &web::FrameSettings::offscreen},
    {"scriptRuntimeInPage", &WebPreferences::script_runtime_in_page, &web::FrameSettings::script_runtime_in_page},
    {"scriptRuntimeInWorkers", &WebPreferences::script_runtime_in_workers,
     &web::FrameSettings::script_runtime_in_workers},
    {"scriptRuntimeInSubFrames", &WebPreferences::script_runtime_in_sub_frames,
     &web::FrameSettings::script_runtime_in_sub_frames},
    {"frameCompanion", &WebPreferences::frame_companion, &web::FrameSettings::frame_companion},
    {"plugins", &WebPreferences::plugins, &web::FrameSettings::plugins},
    {"embedderReserved", &WebPreferences::embedder_reserved, &web::FrameSettings::embedder_reserved},
    {"embeddedViewElement", &WebPreferences::embedded_view_element, &web::FrameSettings::embedded_view_element},
};

// The font families, as the renderer's settings name them.
struct FontFamilyKey {
  const char* key;
  ScriptFontFamilyMap WebPreferences::*map;
};

constexpr FontFamilyKey kFontFamilyKeys[] = {
    {"standard", &WebPreferences::standard_font_family_map}, {"fixed", &WebPreferences::fixed_font_family_map},
    {"serif", &WebPreferences::serif_font_family_map},       {"sansSerif", &WebPreferences::sans_serif_font_family_map},
    {"cursive", &WebPreferences::cursive_font_family_map},   {"fantasy", &WebPreferences::fantasy_font_family_map},
    {"math", &WebPreferences::math_font_family_map},
};

}  // namespace

std::string FrameSettingsToJson(const WebPreferences& preferences) {
  base::Value::Dict dict;
  // `key.preference` binds first and `.*` then selects that member of `preferences`: the first row
  // reads preferences.context_isolation.
  for (const SettingKey& key : kKeys) dict.Set(key.key, preferences.*key.preference);
  base::Value::Dict fonts;
  for (const FontFamilyKey& family : kFontFamilyKeys) {
    base::Value::Dict scripts;
    // Fonts are held as UTF-16 and converted to UTF-8 for the JSON text. A family with an empty
    // map still gets its key, with an empty object.
    for (const auto& [script, font] : preferences.*family.map) scripts.Set(script, base::UTF16ToUTF8(font));
    fonts.Set(family.key, std::move(scripts));
  }
  dict.Set("fontFamilies", std::move(fonts));
  dict.Set("animationPolicy", preferences.animation_policy);
  // Reduces the colour scheme to a boolean: 0 is written as true, any other value as false.
  dict.Set(kPrefersDarkColorsKey, preferences.preferred_color_scheme == 0);
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(dict)), &json);
  return json;
}

// Covers the table's booleans alone, taken from what the frame holds and not from the preferences
// it was sent.
base::Value::Dict FrameSettingsToDict(const web::FrameSettings& settings) {
  base::Value::Dict dict;
  for (const SettingKey& key : kKeys) dict.Set(key.key, settings.*key.setting);
  return dict;
}

bool PrefersDarkColorsFromJson(std::string_view json) {
  std::optional<base::Value> value = base::JSONReader::Read(json);
  // The order of the tests matters: text that does not parse, or is not an object, gives false
  // before GetDict is reached.
  return value && value->is_dict() && value->GetDict().FindBool(kPrefersDarkColorsKey).value_or(false);
}

web::FrameSettings FrameSettingsFromJson(std::string_view json) {
  web::FrameSettings settings;
  std::optional<base::Value> value = base::JSONReader::Read(json);
  // Unreadable text leaves the defaults of web::FrameSettings in place, whereas in a readable
  // object the loop below overwrites every listed field, with false where the key is missing.
  if (!value || !value->is_dict()) return settings;
  for (const SettingKey& key : kKeys) {
    settings.*key.setting = value->GetDict().FindBool(key.key).value_or(false);
  }
  return settings;
}

}  // namespace content
